/*
 * Turns stored dates, instants and values into display text. Relative times cover less than a day
 * and hand anything older or unreadable to formatDateTime, and the JSON form of escapeHtml passes
 * strings and dumped values through the text form.
 */
#include "catalog/formats.h"

#include <cstdio>
#include <ctime>

#include "catalog/decimal.h"
#include "store/clock.h"

namespace qasirola::catalog {

namespace {

// Rounds down for negative a as well; b must be positive.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

}  // namespace

std::string formatDocDate(std::string_view date) {
  // Cuts at fixed positions without checking that they hold digits; shorter text comes back
  // unchanged.
  if (date.size() < 10) return std::string(date);
  return std::string(date.substr(8, 2)) + "/" + std::string(date.substr(5, 2)) + "/" + std::string(date.substr(0, 4));
}

std::string formatDateTime(std::string_view isoInstant) {
  const auto instant = isoInstant.empty() ? std::nullopt : store::parseIso(isoInstant);
  if (!instant) return "—";
  const auto seconds = std::chrono::floor<std::chrono::seconds>(*instant);
  const std::time_t t = static_cast<std::time_t>(seconds.time_since_epoch().count());
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%d %02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour,
                tm.tm_min);
  return buf;
}

std::string formatRelative(std::string_view isoInstant, std::optional<std::chrono::system_clock::time_point> now) {
  if (isoInstant.empty()) return "أبداً";
  const auto instant = store::parseIso(isoInstant);
  if (!instant) return formatDateTime(isoInstant);
  const auto elapsed = now.value_or(std::chrono::system_clock::now()) - *instant;
  const std::int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  // Rounds to the nearest second: 59,500 ms becomes 60 and already counts as one minute.
  const std::int64_t s = floorDiv(ms + 500, 1000);
  // An instant in the future gives a negative count and lands here too.
  if (s < 60) return "الآن";
  // Minutes are rounded, not cut: 90 s gives 2, and 3599 s gives 60.
  if (s < 3600) return "منذ " + std::to_string(floorDiv(s + 30, 60)) + " د";
  if (s < 86400) return "منذ " + std::to_string(floorDiv(s + 1800, 3600)) + " س";
  return formatDateTime(isoInstant);
}

std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Each input character is replaced once, so text that is already escaped gets escaped again:
    // "&lt;" becomes "&amp;lt;".
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string escapeHtml(const nlohmann::json& value) {
  if (value.is_null()) return "";
  if (value.is_string()) return escapeHtml(std::string_view(value.get_ref<const std::string&>()));
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  // A float such as 5.0 shows as "5" this way, where dump() would write "5.0".
  if (value.is_number_float()) return jsNumberText(value.get<double>());
  return escapeHtml(std::string_view(value.dump()));
}

}  // namespace qasirola::catalog
