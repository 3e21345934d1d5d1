#pragma once

#include <string>

#include "accounts/cash_book.h"

namespace qasirola::accounts {

// The book for the accountant's spreadsheet: UTF-8 with a byte order mark, ";" between cells, CRLF
// between lines, amounts in dirhams with a decimal comma, dates and times in UTC, a total line last.
std::string cashBookCsv(const CashBook& book);

}  // namespace qasirola::accounts
