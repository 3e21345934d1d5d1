#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace qasirola::store {

struct DomainContext;

// A UUID version 4 in lower-case hex, 8-4-4-4-12, from the secure random source.
std::string newId();
// The current instant as ISO-8601 UTC with milliseconds, e.g. 2026-01-31T09:05:07.123Z.
std::string nowIso();
std::string toIso(std::chrono::system_clock::time_point instant);
// Reads an ISO-8601 instant ("…Z" or with an offset); nullopt when it is not one.
std::optional<std::chrono::system_clock::time_point> parseIso(std::string_view text);
// The local calendar date (YYYY-MM-DD) of an instant; today when none is given.
std::string localDate(std::optional<std::chrono::system_clock::time_point> instant = std::nullopt);
std::string localDate(std::string_view isoInstant);
// The context's clock when it carries one, else nowIso().
std::string ctxNow(const DomainContext& ctx);

}  // namespace qasirola::store
