#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qasirola::platform {

// Readers of what the platform answers. The platform is outside the shop: an answer may be of any
// shape, so each reader says "not readable" (nullopt) rather than guessing or throwing.

// The member `key` of `record`; null when `record` is not an object or lacks it.
const nlohmann::json& member(const nlohmann::json& record, std::string_view key);
// The member when it is a list; an empty list when it is missing or null; nullopt for anything else.
std::optional<nlohmann::json> listMember(const nlohmann::json& record, std::string_view key);
// A platform identifier: a positive whole number.
std::optional<std::int64_t> remoteIdOf(const nlohmann::json& value);
// A stock quantity: a whole number of units within the stock range (negative allowed).
std::optional<std::int64_t> quantityOf(const nlohmann::json& value);
// A reserved count: 0 when absent or null, else a whole number within 0..the stock range.
std::optional<std::int64_t> reservedOf(const nlohmann::json& value);
// A feed sequence or hand-off number: a whole number from 0 up.
std::optional<std::int64_t> sequenceOf(const nlohmann::json& value);
// A decimal amount in dirhams (a number, or text such as "60.00") in centimes within the money
// range; nullopt for anything else.
std::optional<std::int64_t> moneyOf(const nlohmann::json& value);
// The text when the value is one.
std::optional<std::string> textOf(const nlohmann::json& value);
// A stored number of `sync_state` (decimal text), 0 when missing or unreadable.
std::int64_t storedNumber(const std::optional<std::string>& text);

}  // namespace qasirola::platform
