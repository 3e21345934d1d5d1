#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qasirola::catalog {

// An ISO-8601 instant as local "dd/mm/yyyy hh:mm" (24-hour clock, the process's time zone);
// "—" when empty or not an instant.
std::string formatDateTime(std::string_view isoInstant);

// The year-month-day at the start of a date or timestamp written day/month/year ("2026-03-31" gives
// "31/03/2026"); empty text stays empty.
std::string formatDocDate(std::string_view date);

// How long ago an instant was, in Arabic: "الآن", "منذ 5 د", "منذ 3 س", then the date and time.
// "أبداً" when empty. `now` defaults to the current time.
std::string formatRelative(std::string_view isoInstant,
                           std::optional<std::chrono::system_clock::time_point> now = std::nullopt);

// Text safe inside generated HTML, in element content and in quoted attribute values.
std::string escapeHtml(std::string_view text);
inline std::string escapeHtml(const char* text) { return escapeHtml(std::string_view(text ? text : "")); }
inline std::string escapeHtml(const std::string& text) { return escapeHtml(std::string_view(text)); }
// Any stored value: null gives "", numbers and booleans their usual text.
std::string escapeHtml(const nlohmann::json& value);

}  // namespace qasirola::catalog
