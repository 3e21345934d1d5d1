/*
 * Turns named periods, calendar dates and raw instants into Period bounds. Each local midnight is
 * found by reading an instant or date into calendar fields, letting mktime shift and normalise
 * them, and writing the result back through toIso. All bounds therefore share one text form, which
 * the text comparisons here and in the queries depend on.
 */
#include "accounts/reports_period.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "store/clock.h"
#include "store/context.h"
#include "store/pos_error.h"

namespace qasirola::accounts {
namespace {

const char* const BAD_PERIOD = "الفترة غير صالحة.";

std::tm localTime(std::string_view iso) {
  const auto instant = store::parseIso(iso);
  if (!instant) throw store::PosError(BAD_PERIOD);
  const std::time_t t = std::chrono::system_clock::to_time_t(*instant);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// Local midnight of the given calendar day, `days` later; mktime normalises day and month overflow.
std::string midnight(std::tm day, int days) {
  day.tm_hour = 0;
  day.tm_min = 0;
  day.tm_sec = 0;
  day.tm_mday += days;
  // Makes mktime decide whether summer time applies on the target day; the flag copied from the
  // starting day could put midnight an hour off.
  day.tm_isdst = -1;
  const std::time_t t = std::mktime(&day);
  return store::toIso(std::chrono::system_clock::from_time_t(t));
}

std::tm calendarDay(std::string_view date) {
  int year = 0, month = 0, day = 0, consumed = 0;
  const std::string text(date);
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &consumed) != 3 ||
      consumed != 10 || year < 2000 || year > 2200 || month < 1 || month > 12 || day < 1) {
    throw store::PosError(BAD_PERIOD);
  }
  // Catches days the range test above lets through, such as 2025-02-30, which mktime would
  // silently turn into a March date.
  const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                        std::chrono::day{static_cast<unsigned>(day)}};
  if (!ymd.ok()) throw store::PosError(BAD_PERIOD);
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  return tm;
}

}  // namespace

std::string localMidnightAfter(std::string_view iso, int days) { return midnight(localTime(iso), days); }

Period periodRange(const store::DomainContext& ctx, std::string_view name) {
  const std::tm today = localTime(store::ctxNow(ctx));
  const std::string end = midnight(today, 1);
  if (name == "yesterday") return {midnight(today, -1), midnight(today, 0)};
  // tm_wday counts from Sunday as 0, so Monday goes back 0 days, Wednesday 2 and Sunday 6.
  if (name == "week") return {midnight(today, -((today.tm_wday + 6) % 7)), end};
  if (name == "month") return {midnight(today, 1 - today.tm_mday), end};
  if (name == "year") {
    std::tm first = today;
    first.tm_mon = 0;
    first.tm_mday = 1;
    return {midnight(first, 0), end};
  }
  return {midnight(today, 0), end};
}

Period dateRange(std::string_view fromDate, std::string_view toDate) {
  Period period{midnight(calendarDay(fromDate), 0), midnight(calendarDay(toDate), 1)};
  // The end is already one day on, so equal bounds mean toDate is the day before fromDate.
  if (period.to <= period.from) throw store::PosError(BAD_PERIOD);
  return period;
}

Period instantRange(std::string_view from, std::string_view to) {
  const auto start = store::parseIso(from);
  const auto end = store::parseIso(to);
  // Equal instants are accepted and give an empty period.
  if (!start || !end || *end < *start) throw store::PosError(BAD_PERIOD);
  return {store::toIso(*start), store::toIso(*end)};
}

}  // namespace qasirola::accounts
