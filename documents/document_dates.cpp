/*
 * Checks, shifts and supplies the yyyy-mm-dd dates of documents. The parsing helpers read fixed
 * positions without checking them, so a text must have passed isCalendarDate before it reaches
 * addDays. termDays turns a shop setting into the number of days that addDays then adds to an
 * issue date.
 */
#include "documents/document_dates.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "catalog/decimal.h"
#include "store/clock.h"
#include "store/settings.h"
#include "store/text.h"

namespace qasirola::documents {
namespace {

constexpr std::int64_t DEFAULT_TERM_DAYS = 30;
// A term beyond ten years is a typing mistake; it is kept within that so dates stay four-digit.
constexpr std::int64_t TERM_DAYS_MAX = 3660;

// Does not check the length; the caller must know that the text reaches from + count.
bool digitsAt(std::string_view text, std::size_t from, std::size_t count) {
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

int numberAt(std::string_view text, std::size_t from, std::size_t count) {
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

std::chrono::year_month_day dateOf(std::string_view text) {
  using namespace std::chrono;
  return year_month_day{year{numberAt(text, 0, 4)}, month{static_cast<unsigned>(numberAt(text, 5, 2))},
                        day{static_cast<unsigned>(numberAt(text, 8, 2))}};
}

}  // namespace

bool isCalendarDate(std::string_view text) {
  // The length is tested first because everything after it indexes the text directly.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  if (!digitsAt(text, 0, 4) || !digitsAt(text, 5, 2) || !digitsAt(text, 8, 2)) return false;
  const auto date = dateOf(text);
  // ok() rejects days the month does not have, such as 2026-04-31.
  return date.ok() && static_cast<int>(date.year()) >= 1900;
}

// Goes through a count of days, so month ends and leap years come out right: 2026-01-31 plus 30
// days is 2026-03-02. A negative count moves back.
std::string addDays(std::string_view date, std::int64_t days) {
  using namespace std::chrono;
  const year_month_day moved{sys_days{dateOf(date)} + std::chrono::days{days}};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(moved.year()),
                static_cast<unsigned>(moved.month()), static_cast<unsigned>(moved.day()));
  return buf;
}

// Relies on the clock's text beginning with the date as yyyy-mm-dd.
std::string todayUtc(const store::DomainContext& ctx) { return store::ctxNow(ctx).substr(0, 10); }

std::int64_t termDays(store::Database& db, std::string_view type) {
  const auto text = store::getSetting(db, type == "quote" ? "quote_valid_days" : "invoice_due_days");
  const auto days = catalog::readDecimalScaled(store::trimText(text), 0);
  if (!days || *days == 0) return DEFAULT_TERM_DAYS;
  // A setting of 5000 days gives 3660.
  return std::clamp(*days, -TERM_DAYS_MAX, TERM_DAYS_MAX);
}

}  // namespace qasirola::documents
