#include "accounts/phone.h"

namespace qasirola::accounts {

std::string normalizePhone(std::string_view phone) {
  std::string kept;
  for (const char c : phone) {
    if ((c >= '0' && c <= '9') || c == '+') kept.push_back(c);
  }
  return kept;
}

}  // namespace qasirola::accounts
