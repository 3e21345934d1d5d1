#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/context.h"

namespace qasirola::documents {

// A real calendar date written yyyy-mm-dd (2026-02-29 is not one), years 1900 to 9999.
bool isCalendarDate(std::string_view text);

// The calendar date `days` after a valid `date`.
std::string addDays(std::string_view date, std::int64_t days);

// Today's date in UTC from the context's clock: documents are dated as the till's clock reads in UTC.
std::string todayUtc(const store::DomainContext& ctx);

// Days from issue to due date for a new document of `type`: `quote_valid_days` or
// `invoice_due_days` rounded to whole days; 30 when the setting is empty, zero or not a number.
std::int64_t termDays(store::Database& db, std::string_view type);

}  // namespace qasirola::documents
