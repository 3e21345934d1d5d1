#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace qasirola::accounts {

// An amount of centimes as a screen or a remote command sent it: a JSON number that must be whole
// (12 or 12.0). Anything else (text, a fraction, a boolean, a number beyond exact integers) gives
// nullopt, so each operation refuses it with its own message.
std::optional<std::int64_t> wholeCentimes(const nlohmann::json& value);

// An optional text for a nullable column: absent and empty texts are both stored as NULL.
nlohmann::json textOrNull(const std::optional<std::string>& text);

}  // namespace qasirola::accounts
