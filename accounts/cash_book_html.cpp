/*
 * Builds the cash book as one printable HTML page, A4 landscape, in Arabic and right to left.
 * cashBookHtml puts the shop's brand colour into the style sheet, then writes the shop header, one
 * table row per entry through entryRow, the totals already held in the book and the signature
 * boxes. The cell helper inserts its content as it stands, so escaping is left to its callers.
 */
#include "accounts/cash_book_html.h"

#include <chrono>

#include "accounts/store_identity.h"
#include "catalog/formats.h"
#include "catalog/money.h"
#include "store/clock.h"

namespace qasirola::accounts {

namespace {

using catalog::escapeHtml;

// {brand} marks where cashBookHtml puts the colour; the other braces are ordinary CSS.
constexpr std::string_view PAGE_STYLE = R"(
@page { size: A4 landscape; margin: 10mm; }
* { -webkit-print-color-adjust: exact; print-color-adjust: exact; box-sizing: border-box; }
body { margin: 0; font-family: "Cairo", "Segoe UI", Tahoma, sans-serif; font-size: 11px; color: #111; }
header { display: flex; justify-content: space-between; align-items: flex-start; gap: 16px;
  border-bottom: 3px solid {brand}; padding-bottom: 8px; margin-bottom: 10px; }
.shop { display: flex; gap: 10px; align-items: center; }
.shop img { width: 56px; height: 56px; object-fit: contain; }
.shop .name { font-weight: bold; font-size: 15px; }
.shop .legal { color: #555; }
.title { text-align: left; }
.title h1 { margin: 0; font-size: 20px; color: {brand}; }
table { width: 100%; border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 3px 5px; vertical-align: top; text-align: right; }
th { background: #f1f5f9; }
td.amt, th.amt { text-align: left; direction: ltr; white-space: nowrap; }
td.in { color: #15803d; }
td.out { color: #b91c1c; }
td.bal { font-weight: bold; }
tr.edge td { background: #f3f4f6; font-weight: bold; }
tfoot td { font-weight: bold; background: #f1f5f9; }
.signatures { display: flex; gap: 24px; margin-top: 24px; }
.signatures div { flex: 1; border: 1px solid #999; height: 70px; padding: 6px; }
)";

std::string money(std::int64_t centimes) { return catalog::formatMoney(centimes); }
// A zero leaves the cell blank, so a row shows only the side that moved. Balances and totals use
// money directly and do show zero.
std::string moneyOrEmpty(std::int64_t centimes) { return centimes == 0 ? std::string() : money(centimes); }

// Hour and minute as stored, with no change of time zone. A text too short to hold them gives an
// empty string, as substr throws when its start lies past the end.
std::string timeOf(const std::string& at) { return at.size() >= 16 ? at.substr(11, 5) : std::string(); }

std::string cell(std::string_view content, std::string_view cls = "") {
  std::string html = cls.empty() ? "<td>" : "<td class=\"" + std::string(cls) + "\">";
  return html + std::string(content) + "</td>";
}

std::string entryRow(const CashBookEntry& e) {
  const bool edge = e.kind == "opening" || e.kind == "closing";
  std::string html = edge ? "<tr class=\"edge\">" : "<tr>";
  html += cell(escapeHtml(catalog::formatDocDate(e.at) + " " + timeOf(e.at)));
  html += cell(std::to_string(e.sessionNumber));
  html += cell(escapeHtml(cashBookKindLabel(e.kind)));
  html += cell(escapeHtml(e.ref));
  // The correction mark is added after escaping so that its tags remain markup.
  html += cell(escapeHtml(e.label) + (e.reversed ? " <i>(مصحَّحة)</i>" : ""));
  html += cell(escapeHtml(e.category));
  std::string source = e.source == "whatsapp" ? "واتساب" : "الصندوق";
  if (!e.user.empty()) source += " · " + e.user;
  // Source and user name are joined first and escaped together.
  html += cell(escapeHtml(source));
  html += cell(escapeHtml(moneyOrEmpty(e.cashIn)), "amt in");
  html += cell(escapeHtml(moneyOrEmpty(e.cashOut)), "amt out");
  html += cell(escapeHtml(money(e.balance)), "amt bal");
  html += cell(e.attachments > 0 ? "📎" + std::to_string(e.attachments) : "");
  return html + "</tr>\n";
}

}  // namespace

// Turns the exclusive end of a period into the last instant inside it: midnight at the start of
// the 8th becomes 23:59:59.999 on the 7th. A text that cannot be parsed comes back unchanged.
std::string millisecondBefore(std::string_view iso) {
  const auto instant = store::parseIso(iso);
  if (!instant) return std::string(iso);
  return store::toIso(*instant - std::chrono::milliseconds(1));
}

std::string cashBookHtml(store::Database& db, const CashBook& book, std::string_view from, std::string_view to) {
  const auto identity = storeIdentity(db);
  std::string style(PAGE_STYLE);
  // Works on a copy, as PAGE_STYLE is constant, and replaces each occurrence in turn; 7 is the
  // length of {brand}.
  for (auto at = style.find("{brand}"); at != std::string::npos; at = style.find("{brand}", at)) {
    style.replace(at, 7, identity.brandColour);
  }

  std::string html = "<!DOCTYPE html>\n<html lang=\"ar\" dir=\"rtl\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  html += escapeHtml("دفتر الصندوق — " + identity.name);
  html += "</title>\n<style>" + style + "</style>\n</head>\n<body>\n<header>\n<div class=\"shop\">";
  if (!identity.logo.empty()) html += "<img src=\"" + escapeHtml(identity.logo) + "\" alt=\"\">";
  html += "<div><div class=\"name\">" + escapeHtml(identity.name) + "</div>";
  html += "<div class=\"legal\">" + storeLegalLine(identity) + "</div></div></div>\n";
  html += "<div class=\"title\"><h1>دفتر الصندوق</h1><div>";
  // The end shown is the last day covered, so a book for a single day names that day on both
  // sides.
  html += escapeHtml("من " + catalog::formatDocDate(from) + " إلى " + catalog::formatDocDate(millisecondBefore(to)));
  html += "</div></div>\n</header>\n";

  html += "<table>\n<thead><tr><th>التاريخ</th><th>الصندوق</th><th>النوع</th><th>المرجع</th><th>البيان</th>"
          "<th>الفئة</th><th>المصدر</th><th class=\"amt\">مدخول</th><th class=\"amt\">مخروج</th>"
          "<th class=\"amt\">الرصيد</th><th>إثبات</th></tr></thead>\n<tbody>\n";
  for (const auto& e : book.entries) html += entryRow(e);
  // The label spans the seven columns from date to source, which puts the three totals under the
  // amount columns and the empty last cell under the proofs. A column added to the table must be
  // added to this span or after it.
  html += "</tbody>\n<tfoot><tr><td colspan=\"7\">المجموع (" + std::to_string(book.totals.count) + " حركة)</td>";
  html += cell(escapeHtml(money(book.totals.cashIn)), "amt in");
  html += cell(escapeHtml(money(book.totals.cashOut)), "amt out");
  html += cell(escapeHtml(money(book.totals.net)), "amt bal");
  html += "<td></td></tr></tfoot>\n</table>\n";
  html += "<div class=\"signatures\"><div>توقيع المسؤول عن الصندوق</div><div>توقيع المحاسب</div></div>\n";
  html += "</body>\n</html>\n";
  return html;
}

}  // namespace qasirola::accounts
