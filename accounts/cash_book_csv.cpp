/*
 * Writes a cash book as semicolon-separated text: a header, one line per entry and a total. Each
 * line is built by the same helper, which quotes cells where needed, so cashBookCsv passes plain
 * texts. The totals are taken from the book, not summed again.
 */
#include "accounts/cash_book_csv.h"

#include <cstdint>
#include <vector>

#include "catalog/money.h"

namespace qasirola::accounts {

namespace {

// Quotes only a text with a separator, quote or line feed, and doubles inner quotes: 5" pipe
// becomes "5"" pipe".
std::string cell(const std::string& text) {
  if (text.find_first_of(";\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Decimal comma, as a French spreadsheet reads it.
std::string dirhams(std::int64_t centimes) { return catalog::plainAmount(centimes, ','); }

std::string amountOrEmpty(std::int64_t centimes) { return centimes == 0 ? std::string() : dirhams(centimes); }

std::string line(const std::vector<std::string>& cells) {
  std::string text;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) text += ';';
    text += cell(cells[i]);
  }
  return text;
}

}  // namespace

std::string cashBookCsv(const CashBook& book) {
  std::string csv = "\xEF\xBB\xBF";
  csv += line({"Date", "Heure", "Caisse", "Type", "Réf", "Libellé", "Catégorie", "Source", "Utilisateur", "Entrée",
               "Sortie", "Solde", "Justificatifs"});
  for (const auto& e : book.entries) {
    csv += "\r\n";
    csv += line({
        e.at.substr(0, 10),
        e.at.size() >= 16 ? e.at.substr(11, 5) : std::string(),
        std::to_string(e.sessionNumber),
        cashBookKindLabel(e.kind),
        e.ref,
        e.label,
        e.category,
        e.source == "whatsapp" ? "WhatsApp" : "Caisse",
        e.user,
        amountOrEmpty(e.cashIn),
        amountOrEmpty(e.cashOut),
        dirhams(e.balance),
        e.attachments == 0 ? std::string() : std::to_string(e.attachments),
    });
  }
  csv += "\r\n";
  // Keeps the header's thirteen cells, with the net under Solde.
  csv += line({"", "", "", "", "", "Total", "", "", "", dirhams(book.totals.cashIn), dirhams(book.totals.cashOut),
               dirhams(book.totals.net), ""});
  return csv;
}

}  // namespace qasirola::accounts
