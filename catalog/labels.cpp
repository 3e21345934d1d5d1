/*
 * Finds the label of a code by a linear search in a fixed table.
 */
#include "catalog/labels.h"

#include <algorithm>

namespace qasirola::catalog {

namespace {

// The size is a template parameter, so tables of different lengths can use it.
template <std::size_t N>
std::string labelOf(const std::array<CodeLabel, N>& table, std::string_view code) {
  const auto found = std::find_if(table.begin(), table.end(), [&](const CodeLabel& e) { return e.code == code; });
  return std::string(found != table.end() ? found->label : code);
}

}  // namespace

std::string paymentMethodLabel(std::string_view code) { return labelOf(PAYMENT_METHOD_LABELS, code); }

}  // namespace qasirola::catalog
