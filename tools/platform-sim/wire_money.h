#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

namespace qasirola::sim {

inline nlohmann::json dirhams(std::int64_t centimes) {
  return static_cast<double>(centimes) / 100.0;
}

// A decimal-dirham number of a body in centimes; none when it is not a number.
inline std::optional<std::int64_t> centimesOf(const nlohmann::json& value) {
  if (!value.is_number()) return std::nullopt;
  const double amount = value.get<double>();
  if (!std::isfinite(amount) || std::fabs(amount) > 1e12) return std::nullopt;
  return static_cast<std::int64_t>(std::llround(amount * 100.0));
}

// A whole number of a body (an integral JSON number only).
inline std::optional<std::int64_t> wholeOf(const nlohmann::json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

}  // namespace qasirola::sim
