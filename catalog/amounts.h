#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qasirola::catalog {

// Ranges of every number that enters the core. Money never goes beyond ten thousand million
// dirhams, so a price times a quantity, or a sum of a few million amounts, stays far inside 64 bits;
// the checked helpers below refuse anything that would leave the range instead of wrapping.
inline constexpr std::int64_t MONEY_MAX = 1'000'000'000'000;  // centimes
inline constexpr std::int64_t STOCK_QTY_MAX = 1'000'000'000;  // units in one movement, count or threshold
inline constexpr std::int64_t RATE_MAX = 10'000;              // basis points: 100 %
inline constexpr std::int64_t SORT_MAX = 1'000'000;

// A number that was sent but is not a whole number at all (text, fraction, beyond 64 bits). It lies
// outside every range above, so the operation refuses it with its own message.
inline constexpr std::int64_t UNREADABLE_NUMBER = INT64_MIN;

// A whole number as a screen or a remote command sent it (12 or 12.0) within [min, max]; nullopt for
// anything else: text, a fraction, a boolean, a number beyond what a double holds exactly.
std::optional<std::int64_t> wholeIn(const nlohmann::json& value, std::int64_t min, std::int64_t max);
std::optional<std::int64_t> wholeIn(double value, std::int64_t min, std::int64_t max);

// nullopt when absent (null); the number when whole; UNREADABLE_NUMBER for anything else.
std::optional<std::int64_t> wholeOrUnreadable(const nlohmann::json& value);

// The value within [min, max], else a PosError with the operation's own message.
std::int64_t requireWhole(const nlohmann::json& value, std::int64_t min, std::int64_t max, std::string_view message);
std::int64_t requireWhole(double value, std::int64_t min, std::int64_t max, std::string_view message);
std::int64_t requireWhole(std::int64_t value, std::int64_t min, std::int64_t max, std::string_view message);

// a + b and a × b, refused with `message` when the result leaves −MONEY_MAX..MONEY_MAX (never wraps).
std::int64_t addMoney(std::int64_t a, std::int64_t b, std::string_view message);
std::int64_t multiplyMoney(std::int64_t a, std::int64_t b, std::string_view message);

}  // namespace qasirola::catalog
