#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json.h"

namespace qasirola::app {

// Reading command arguments. A missing or mistyped argument is a fault of the caller, not of the
// user, so it fails with std::invalid_argument naming the field: the bridge answers it with code
// "invalid_args", the Arabic "طلب غير صالح." and the field in `detail`.
std::string argText(const Json& args, std::string_view key);
std::optional<std::string> optionalText(const Json& args, std::string_view key);
bool argBool(const Json& args, std::string_view key);
// A flag sent as a boolean or as 0/1; none when absent.
std::optional<bool> optionalFlag(const Json& args, std::string_view key);
const Json& argRecord(const Json& args, std::string_view key);
// A record or nothing.
const Json* optionalRecord(const Json& args, std::string_view key);
// A list, empty when absent; every entry must be a record.
const Json& recordList(const Json& args, std::string_view key);

// A list of at most `maxCount` texts of at most `maxChars` bytes each (identifiers), empty when
// absent.
std::vector<std::string> textList(const Json& args, std::string_view key, std::size_t maxCount, std::size_t maxChars);

// Amounts and quantities are judged by the operation, which refuses a bad one with the user's own
// message; these readers hand them over without judging and without ever wrapping a value.
//
// The value as sent, null when absent.
nlohmann::json rawArg(const Json& args, std::string_view key);
// None when absent; a whole 64-bit number as it is; anything else (text, a fraction, a number
// beyond 64 bits) as catalog::UNREADABLE_NUMBER, which every range refuses.
std::optional<std::int64_t> wholeArg(const Json& args, std::string_view key);
// `absent` when absent; NaN when not a number.
double numberArg(const Json& args, std::string_view key, double absent);
// The same with none when absent.
std::optional<double> optionalNumber(const Json& args, std::string_view key);

// A whole number in [min, max] that only a faulty caller gets wrong (list limits, pixel sizes):
// none when absent, std::invalid_argument when it is anything else.
std::optional<std::int64_t> optionalWhole(const Json& args, std::string_view key, std::int64_t min, std::int64_t max);

// How many rows a list command may answer, as `limit`: far above what a screen sends, so only a
// faulty caller is refused; the operation keeps its own smaller range.
inline constexpr std::int64_t LIST_LIMIT_MAX = 1'000'000;
std::optional<std::int64_t> listLimit(const Json& args);

}  // namespace qasirola::app
