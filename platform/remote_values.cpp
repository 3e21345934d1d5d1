/*
 * Turns loosely shaped JSON and stored text into checked values. Callers pick a field with member
 * or listMember and pass it to a typed reader, which gives nullopt when the value does not fit its
 * range. The whole-number readers differ only in their bounds and in how they take null.
 */
#include "platform/remote_values.h"

#include <charconv>
#include <cmath>

#include "catalog/amounts.h"
#include "catalog/money.h"

namespace qasirola::platform {

namespace {
// Identifiers and sequence numbers travel as JSON numbers; beyond this a double loses whole units.
constexpr std::int64_t EXACT_MAX = (std::int64_t{1} << 53) - 1;
}  // namespace

// The result refers into the record, or to one shared null, so the record must outlive it. That
// null lets calls be chained through missing levels.
const nlohmann::json& member(const nlohmann::json& record, std::string_view key) {
  static const nlohmann::json none;
  if (!record.is_object()) return none;
  const auto found = record.find(key);
  return found == record.end() ? none : *found;
}

std::optional<nlohmann::json> listMember(const nlohmann::json& record, std::string_view key) {
  const auto& value = member(record, key);
  // Missing and null look the same here, because member gives null for both.
  if (value.is_null()) return nlohmann::json::array();
  if (!value.is_array()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> remoteIdOf(const nlohmann::json& value) { return catalog::wholeIn(value, 1, EXACT_MAX); }

std::optional<std::int64_t> quantityOf(const nlohmann::json& value) {
  return catalog::wholeIn(value, -catalog::STOCK_QTY_MAX, catalog::STOCK_QTY_MAX);
}

std::optional<std::int64_t> reservedOf(const nlohmann::json& value) {
  // Null means nothing is reserved, whereas quantityOf has no such default.
  if (value.is_null()) return 0;
  return catalog::wholeIn(value, 0, catalog::STOCK_QTY_MAX);
}

std::optional<std::int64_t> sequenceOf(const nlohmann::json& value) { return catalog::wholeIn(value, 0, EXACT_MAX); }

std::optional<std::int64_t> moneyOf(const nlohmann::json& value) {
  std::optional<std::int64_t> centimes;
  if (value.is_string()) centimes = catalog::readAmount(value.get_ref<const std::string&>());
  // The conversion reads a number too large for it as 0, so such numbers are refused before it.
  else if (value.is_number() && std::abs(value.get<double>()) <= static_cast<double>(catalog::MONEY_MAX / 100)) {
    centimes = catalog::toCentimes(value);
  }
  // Applies to both branches: text has not been checked against the money range before this point.
  if (!centimes || *centimes > catalog::MONEY_MAX || *centimes < -catalog::MONEY_MAX) return std::nullopt;
  return centimes;
}

std::optional<std::string> textOf(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

// The whole text must be a number that fits: "12x", "-5", empty text and an overflowing value all
// give 0.
std::int64_t storedNumber(const std::optional<std::string>& text) {
  if (!text) return 0;
  std::int64_t number = 0;
  const auto* end = text->data() + text->size();
  const auto [ptr, ec] = std::from_chars(text->data(), end, number);
  if (ec != std::errc() || ptr != end || number < 0) return 0;
  return number;
}

}  // namespace qasirola::platform
