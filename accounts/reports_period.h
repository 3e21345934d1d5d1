#pragma once

#include <string>
#include <string_view>

namespace qasirola::store {
struct DomainContext;
}

namespace qasirola::accounts {

// A span of time as UTC timestamps: `from` inclusive, `to` exclusive, compared as text with the
// stored `created_at` values.
struct Period {
  std::string from;
  std::string to;
};

// A named period in the shop's local time: "today" (also any name not listed), "yesterday", "week"
// (from Monday), "month", "year"; all but "yesterday" end at the coming local midnight.
Period periodRange(const store::DomainContext& ctx, std::string_view name);

// The local calendar days `fromDate` to `toDate` (YYYY-MM-DD), both included. Refuses a text that
// is not a real date and a range that ends before it starts.
Period dateRange(std::string_view fromDate, std::string_view toDate);

// Two instants as sent (ISO-8601), made into stored-form UTC texts. Refuses anything else and a
// range that ends before it starts.
Period instantRange(std::string_view from, std::string_view to);

// The UTC timestamp of the local midnight `days` days after the start of the local date of `iso`.
std::string localMidnightAfter(std::string_view iso, int days);

}  // namespace qasirola::accounts
