/*
 * Turns loose input into values fit for storage: a JSON number into exact centimes across the
 * int64 range, an empty text into null.
 */
#include "accounts/values.h"

#include "catalog/amounts.h"

namespace qasirola::accounts {

std::optional<std::int64_t> wholeCentimes(const nlohmann::json& value) {
  return catalog::wholeIn(value, INT64_MIN, INT64_MAX);
}

nlohmann::json textOrNull(const std::optional<std::string>& text) {
  if (!text || text->empty()) return nullptr;
  return *text;
}

}  // namespace qasirola::accounts
