#include "catalog/money.h"
// placeholder: implemented with the money and formats work
namespace qasirola::catalog {
std::string formatMoney(std::int64_t centimes, std::string_view currency) { return std::to_string(centimes); }
}
