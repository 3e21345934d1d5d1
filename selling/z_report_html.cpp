/*
 * Lays out a stored closing record as receipt HTML in three tables: the sales, the drawer's cash,
 * and before them the session's times. Values are printed from the record and not recalculated,
 * with field and the small formatters turning absent or mistyped ones into printable defaults. The
 * database serves only for the journal anchor at the foot and for receiptFrame, which wraps the
 * finished body.
 */
#include "selling/z_report_html.h"

#include "catalog/formats.h"
#include "catalog/money.h"
#include "selling/receipts.h"
#include "store/journal_anchor.h"

namespace qasirola::selling {

namespace {

using catalog::escapeHtml;

// Returns a shared null instead of failing when the key is missing or the record is no object, so
// lookups can be chained: without byMethod, its "cash" is null too. The result otherwise refers
// into `record`, which must outlive it.
const nlohmann::json& field(const nlohmann::json& record, const char* key) {
  static const nlohmann::json NONE;
  if (!record.is_object()) return NONE;
  const auto found = record.find(key);
  return found == record.end() ? NONE : *found;
}

std::string money(const nlohmann::json& amount) { return catalog::formatMoney(amount, ""); }

// Whatever is not an integer prints as 0, a fraction or numeric text included.
std::string count(const nlohmann::json& value) {
  return value.is_number_integer() ? std::to_string(value.get<std::int64_t>()) : "0";
}

std::string dateTime(const nlohmann::json& value) {
  return catalog::formatDateTime(value.is_string() ? value.get<std::string>() : std::string());
}

// Label and value go into the HTML as they are, so text from outside must be escaped by the
// caller. `total` picks the class of the row, `amount` the class of the value cell.
std::string row(std::string_view label, std::string_view value, bool total = false, bool amount = true) {
  std::string html = total ? "<tr class=\"total\"><td>" : "<tr><td>";
  html += label;
  html += amount ? "</td><td class=\"amt\">" : "</td><td class=\"val\">";
  html += value;
  return html + "</td></tr>\n";
}

// Closes one table and opens the next, so it may only be added while a table is open.
const char* SEPARATOR = "</table>\n<div class=\"sep\"></div>\n<table>\n";

}  // namespace

std::string zReportHtml(store::Database& db, const nlohmann::json& report, const std::optional<std::string>& responsible) {
  const auto& byMethod = field(report, "byMethod");
  std::string body = "<div class=\"c b lg\">تقرير الصندوق Z #" + count(field(report, "number")) + "</div>\n<table>\n";
  body += row("الافتتاح", escapeHtml(dateTime(field(report, "openedAt"))));
  body += row("الإغلاق", escapeHtml(dateTime(field(report, "closedAt"))));
  // A name is free text: it is escaped here and uses the "val" cell instead of the amount one.
  if (responsible && !responsible->empty()) body += row("المسؤول", escapeHtml(*responsible), false, false);
  body += SEPARATOR;
  body += row("عدد المبيعات", count(field(report, "salesCount")));
  body += row("المبيعات", money(field(report, "grossSales")));
  body += row("الخصومات", money(field(report, "discounts")));
  body += row("نقداً", money(field(byMethod, "cash")));
  body += row("بطاقة", money(field(byMethod, "card")));
  body += row("تحويل", money(field(byMethod, "transfer")));
  body += row("كريدي", money(field(byMethod, "credit")));
  body += row("المرتجعات (" + count(field(report, "returnsCount")) + ")", "-" + money(field(report, "refunds")));
  body += SEPARATOR;
  // The drawer's sum, with each label carrying its sign. Cash sales appear again because they are
  // one of its terms. The expected amount comes from the record, so a changed row here does not
  // change it.
  body += row("رصيد الافتتاح", money(field(report, "openingCash")));
  body += row("+ مبيعات نقدية", money(field(byMethod, "cash")));
  body += row("+ تسديد ديون", money(field(report, "customerPaymentsCash")));
  // The type test is needed because a missing value is null, and null compares as different from
  // 0. Without it, records lacking the field would print this row.
  if (const auto& online = field(report, "onlineCash"); online.is_number() && online != 0) {
    body += row("+ تحصيل طلبات الموقع", money(field(report, "onlineCash")));
  }
  body += row("+ إدخال", money(field(report, "cashIn")));
  body += row("- إخراج", money(field(report, "cashOut")));
  body += row("- مصاريف", money(field(report, "cashExpenses")));
  body += row("- إرجاع نقدي", money(field(report, "cashRefunds")));
  body += row("المتوقع", money(field(report, "expectedCash")), true);
  body += row("المعدود", money(field(report, "countedCash")), true);
  body += row("الفرق", money(field(report, "difference")), true);
  body += "</table>\n";
  // The closing's own journal entry, printed so that a later deletion of the journal's newest
  // entries shows against the paper. Read from the journal, so a reprint shows the same anchor.
  if (const auto& session = field(report, "sessionId"); session.is_string()) {
    // The entry is looked up by the session's id. Without a session id or a matching entry the
    // report is printed with no anchor.
    if (const auto anchor = store::anchorOfEntry(db, "session_close", session.get<std::string>())) {
      body += "<div class=\"sep\"></div>\n<div class=\"c sm\">بصمة السجل: <span dir=\"ltr\">" +
              store::anchorText(*anchor) + "</span></div>\n";
    }
  }
  return receiptFrame(db, body);
}

}  // namespace qasirola::selling
