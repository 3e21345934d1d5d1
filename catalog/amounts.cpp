/*
 * Turns loosely typed input into range-checked 64-bit integers and keeps money arithmetic within
 * bounds. The wholeIn overloads decide what counts as a whole number and answer nullopt on
 * failure; requireWhole builds on them, or compares directly, and throws the caller's message as a
 * PosError. Sums and products end in withinMoney, which fails the same way.
 */
#include "catalog/amounts.h"

#include <cmath>
#include <string>

#include "store/pos_error.h"

namespace qasirola::catalog {
namespace {

// Beyond 2^53 a double no longer holds every integer, so a larger "whole" number is not trusted.
constexpr double MAX_EXACT = 9007199254740992.0;

// Takes the result at 128 bits, where a sum or product of two 64-bit values cannot overflow, and
// narrows only after the check: 10^12 times 10^12 is exactly 10^24 here and is refused.
std::int64_t withinMoney(__int128 value, std::string_view message) {
  if (value < -MONEY_MAX || value > MONEY_MAX) throw store::PosError(std::string(message));
  return static_cast<std::int64_t>(value);
}

}  // namespace

std::optional<std::int64_t> wholeIn(const nlohmann::json& value, std::int64_t min, std::int64_t max) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    // A negative max must be caught before the cast: -1 as unsigned is 2^64 - 1 and would let
    // every number through.
    if (max < 0 || number > static_cast<std::uint64_t>(max)) return std::nullopt;
    const auto whole = static_cast<std::int64_t>(number);
    if (whole < min) return std::nullopt;
    return whole;
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number < min || number > max) return std::nullopt;
    return number;
  }
  if (value.is_number_float()) return wholeIn(value.get<double>(), min, max);
  return std::nullopt;
}

std::optional<std::int64_t> wholeIn(double value, std::int64_t min, std::int64_t max) {
  // Tested before the cast, because converting NaN, infinity or a double outside 64 bits is
  // undefined. 12.5 fails since its floor is 12.
  if (!std::isfinite(value) || std::floor(value) != value || std::fabs(value) > MAX_EXACT) return std::nullopt;
  const auto number = static_cast<std::int64_t>(value);
  if (number < min || number > max) return std::nullopt;
  return number;
}

std::optional<std::int64_t> wholeOrUnreadable(const nlohmann::json& value) {
  if (value.is_null()) return std::nullopt;
  return wholeIn(value, INT64_MIN, INT64_MAX).value_or(UNREADABLE_NUMBER);
}

std::int64_t requireWhole(const nlohmann::json& value, std::int64_t min, std::int64_t max, std::string_view message) {
  const auto number = wholeIn(value, min, max);
  if (!number) throw store::PosError(std::string(message));
  return *number;
}

std::int64_t requireWhole(double value, std::int64_t min, std::int64_t max, std::string_view message) {
  const auto number = wholeIn(value, min, max);
  if (!number) throw store::PosError(std::string(message));
  return *number;
}

std::int64_t requireWhole(std::int64_t value, std::int64_t min, std::int64_t max, std::string_view message) {
  if (value < min || value > max) throw store::PosError(std::string(message));
  return value;
}

std::int64_t addMoney(std::int64_t a, std::int64_t b, std::string_view message) {
  return withinMoney(static_cast<__int128>(a) + b, message);
}

std::int64_t multiplyMoney(std::int64_t a, std::int64_t b, std::string_view message) {
  return withinMoney(static_cast<__int128>(a) * b, message);
}

}  // namespace qasirola::catalog
