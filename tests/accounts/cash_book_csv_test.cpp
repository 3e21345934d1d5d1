/*
 * Builds a cash book by hand, turns it into text with cashBookCsv and reads that text back into
 * rows and cells. Comparing cells instead of raw text shows that separators, quotes and line
 * breaks inside a label do not shift the columns. The entries need no database and their figures
 * need not add up, since the export prints what it is given.
 */
#include "accounts/cash_book_csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qasirola::accounts {
namespace {

// Reads the text back as a spreadsheet would: ";" cells, CRLF lines, quoted cells with doubled quotes.
std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
  // Starts with one empty row so that rows.back() is valid from the first character on.
  std::vector<std::vector<std::string>> rows(1);
  std::string cell;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Two quotes inside a quoted cell stand for one, so the second is skipped. A single quote
      // ends the quoted part.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ';') {
      rows.back().push_back(cell);
      cell.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      rows.back().push_back(cell);
      cell.clear();
      rows.emplace_back();
      ++i;
    } else {
      cell += c;
    }
  }
  // The last row has no line end after it, so its last cell is still waiting here. A final CRLF
  // would have produced one more row with a single empty cell.
  rows.back().push_back(cell);
  return rows;
}

CashBookEntry entry(std::string at, std::string kind, std::string label, std::int64_t in, std::int64_t out,
                    std::int64_t balance) {
  CashBookEntry e;
  e.at = std::move(at);
  e.kind = std::move(kind);
  e.sessionNumber = 7;
  e.label = std::move(label);
  e.cashIn = in;
  e.cashOut = out;
  e.balance = balance;
  return e;
}

TEST(CashBookCsvTest, ColumnsStayAlignedWhateverTheLabelsHold) {
  CashBook book;
  book.entries.push_back(entry("2026-03-01T23:45:10.000Z", "opening", "افتتاح الصندوق رقم 7", 125050, 0, 125050));
  // This label holds the separator, quotes and a line feed at once.
  auto tricky = entry("2026-03-02T00:05:00.000Z", "out", "إيداع; \"بنك\" CIH\nفرع", 0, 300, 124750);
  tricky.category = "إيداع في البنك";
  tricky.source = "whatsapp";
  tricky.user = "المسير";
  tricky.attachments = 2;
  book.entries.push_back(tricky);
  auto shortage = entry("2026-03-02T08:00:00.000Z", "closing", "إغلاق الصندوق — المعدود 1247.00", 0, 50, 124700);
  shortage.ref = "Z7";
  // Overrides the balance passed above to see how a negative one is written: -300 becomes -3,00.
  shortage.balance = -300;
  book.entries.push_back(shortage);
  // Money in, money out, net and number of entries. The 0 for money in differs from the sum of the
  // entries, 125050, so the total row must print these figures and not add up its own.
  book.totals = {0, 350, -350, 3};

  const auto csv = cashBookCsv(book);
  // The text starts with the three bytes of the UTF-8 byte order mark, which are cut off before
  // parsing.
  ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(csv.substr(csv.size() - 2), "\r\n");
  const auto rows = parseCsv(csv.substr(3));
  // The header, three entries and the total row.
  ASSERT_EQ(rows.size(), 5u);
  for (const auto& row : rows) EXPECT_EQ(row.size(), 13u);

  EXPECT_EQ(rows[0], (std::vector<std::string>{"Date", "Heure", "Caisse", "Type", "Réf", "Libellé", "Catégorie",
                                               "Source", "Utilisateur", "Entrée", "Sortie", "Solde",
                                               "Justificatifs"}));
  // UTC date and time as stored, whatever the till's zone.
  EXPECT_EQ(rows[1], (std::vector<std::string>{"2026-03-01", "23:45", "7", "افتتاح الصندوق", "",
                                               "افتتاح الصندوق رقم 7", "", "Caisse", "", "1250,50", "", "1250,50",
                                               ""}));
  // In an entry an amount of 0 leaves its cell empty, as under Entrée here, while the total row
  // writes 0,00.
  EXPECT_EQ(rows[2], (std::vector<std::string>{"2026-03-02", "00:05", "7", "إخراج", "", "إيداع; \"بنك\" CIH\nفرع",
                                               "إيداع في البنك", "WhatsApp", "المسير", "", "3,00", "1247,50", "2"}));
  EXPECT_EQ(rows[3][3], "فرق الجرد");
  EXPECT_EQ(rows[3][11], "-3,00");
  EXPECT_EQ(rows[4], (std::vector<std::string>{"", "", "", "", "", "Total", "", "", "", "0,00", "3,50", "-3,50", ""}));
}

}  // namespace
}  // namespace qasirola::accounts
