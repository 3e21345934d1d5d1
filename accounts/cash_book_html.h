#pragma once

#include <string>
#include <string_view>

#include "accounts/cash_book.h"
#include "store/database.h"

namespace qasirola::accounts {

// The book as a printable A4 landscape page, right to left, with the shop's header, the period (UTC
// dates, `to` exclusive), the totals and two signature boxes. Every stored text is escaped.
std::string cashBookHtml(store::Database& db, const CashBook& book, std::string_view from, std::string_view to);

// The UTC instant one millisecond before `iso`, as ISO text; `iso` itself when it is not an instant.
std::string millisecondBefore(std::string_view iso);

}  // namespace qasirola::accounts
