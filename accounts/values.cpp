#include "accounts/values.h"

#include <cmath>

namespace qasirola::accounts {

namespace {

// Beyond 2^53 a double no longer holds every integer, so a larger "whole" number is not trusted.
constexpr double MAX_EXACT = 9007199254740992.0;

}  // namespace

std::optional<std::int64_t> wholeCentimes(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(value.get<std::uint64_t>());
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) > MAX_EXACT) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  return std::nullopt;
}

nlohmann::json textOrNull(const std::optional<std::string>& text) {
  if (!text || text->empty()) return nullptr;
  return *text;
}

}  // namespace qasirola::accounts
