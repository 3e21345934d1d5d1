/*
 * Builds receipts as complete right-to-left HTML pages for a paper roll, from a stored sale or
 * from a fixed sample. Both paths make the same body from a header, a lines and a totals table and
 * pass it to framed, which adds the style, the shop's details and the footer. framed reads
 * settings through a lookup function, so the sample can lay other values over the stored ones.
 * Amounts stay in centimes until they are formatted. The row and centredLine helpers insert their
 * text as it is, so callers must escape stored text first.
 */
#include "selling/receipts.h"

#include <functional>
#include <vector>

#include "store/clock.h"

#include "catalog/formats.h"
#include "catalog/labels.h"
#include "catalog/money.h"
#include "store/settings.h"

namespace qasirola::selling {
namespace {

using catalog::escapeHtml;
using store::Params;

// framed replaces {width} in both the page rule and the body rule, which must agree. The page
// height is auto, so the receipt grows with its content. Cells may break a word anywhere, so a
// long name cannot widen the page; td.amt turns wrapping off to keep an amount on one line.
constexpr std::string_view RECEIPT_STYLE = R"(
@page { size: {width} auto; margin: 0; }
html, body { margin: 0; padding: 0; }
body { width: {width}; box-sizing: border-box; padding: 3mm; font-family: Tahoma, "Segoe UI", sans-serif;
  font-size: 12px; line-height: 1.45; color: #000; }
.c { text-align: center; }
.b { font-weight: bold; }
.lg { font-size: 15px; }
.sm { font-size: 10px; }
.sep { border-top: 1px dashed #000; margin: 5px 0; }
table { width: 100%; border-collapse: collapse; }
td { padding: 0; vertical-align: top; overflow-wrap: anywhere; }
td.amt { text-align: left; direction: ltr; white-space: nowrap; }
td.val { text-align: left; }
tr.total td { font-size: 14px; font-weight: bold; }
)";

// Serves every amount except the grand total, which calls formatMoney with its default second
// argument.
std::string money(std::int64_t centimes) { return catalog::formatMoney(centimes, ""); }
// The conversion throws on null or text, so a column read through here must be selected by the
// query and hold a number.
std::int64_t integer(const store::Row& row, const char* column) { return row[column].get<std::int64_t>(); }

// One label and one value; amounts sit at the left and read left to right.
std::string row(std::string_view label, std::string_view value, std::string_view rowClass = "",
                std::string_view valueClass = "amt") {
  std::string html = rowClass.empty() ? "<tr>" : "<tr class=\"" + std::string(rowClass) + "\">";
  html += "<td>";
  html += label;
  html += "</td><td class=\"";
  html += valueClass;
  html += "\">";
  html += value;
  html += "</td></tr>\n";
  return html;
}

std::string centredLine(std::string_view text, std::string_view classes) {
  return "<div class=\"" + std::string(classes) + "\">" + std::string(text) + "</div>\n";
}

std::string headerTable(const store::Row& sale) {
  std::string html = "<table>\n";
  // The amt class makes the cell read left to right, which keeps the "#" in front of the digits on
  // a right-to-left page.
  html += row("فاتورة رقم", "#" + std::to_string(integer(sale, "number")), "", "amt b");
  html += row("التاريخ", escapeHtml(catalog::formatDateTime(sale["created_at"].get<std::string>())));
  // Names are not amounts: they wrap inside the roll instead of widening the page.
  html += row("البائع", escapeHtml(sale["user_name"]), "", "val");
  if (sale["customer_name"].is_string() && !sale["customer_name"].get_ref<const std::string&>().empty()) {
    html += row("الزبون", escapeHtml(sale["customer_name"]), "", "val");
  }
  return html + "</table>\n";
}

// A sale whose lines were priced without tax carries the tax on top: its total is the net amount
// plus the tax. (Read from the sale itself, so a reprint does not follow a later change of the
// setting.)
bool taxAddedOnTop(const store::Row& sale) {
  const auto tax = integer(sale, "tax");
  // With subtotal 10000, discount 1000 and tax 1800, a total of 10800 means the tax was added on
  // top, while 9000 means it is inside the prices. Without tax both readings give the same total,
  // hence the first test.
  return tax != 0 && integer(sale, "total") == integer(sale, "subtotal") - integer(sale, "discount") + tax;
}

// Each sale line takes two table rows: the name across both columns, then quantity and unit price
// beside the amount.
std::string linesTable(const std::vector<store::Row>& lines, bool taxOnTop) {
  std::string html = "<table>\n";
  for (const auto& line : lines) {
    html += "<tr><td colspan=\"2\" class=\"b\">" + escapeHtml(line["name"]) + "</td></tr>\n";
    // The span keeps quantity, sign and price in that order inside right-to-left text.
    std::string detail = "<span dir=\"ltr\">" + std::to_string(integer(line, "qty")) + " × " +
                         money(integer(line, "unit_price")) + "</span>";
    if (const auto discount = integer(line, "line_discount"); discount != 0) detail += " (خصم " + money(discount) + ")";
    // The amount before the line's share of the cart discount, and before tax when that is added.
    const auto amount = integer(line, "total") + integer(line, "cart_discount") - (taxOnTop ? integer(line, "tax") : 0);
    // For 2 × 1500 with a line discount of 200, a cart share of 300 and 500 tax on top, the total
    // is 3000 and the amount shown is 3000 + 300 - 500 = 2800, which is 3000 less the line's own
    // 200.
    html += row(detail, money(amount), "sm");
  }
  return html + "</table>\n";
}

// The rows read as a sum: the first amount, less the cart discount, plus tax when it is on top,
// gives the total. taxOnTop must be the value given to linesTable, or the lines and the totals no
// longer match.
std::string totalsTable(const store::Row& sale, const std::vector<store::Row>& lines,
                        const std::vector<store::Row>& payments, bool taxOnTop) {
  std::int64_t lineDiscounts = 0;
  std::int64_t cartDiscounts = 0;
  bool anyCartDiscount = false;
  for (const auto& line : lines) {
    lineDiscounts += integer(line, "line_discount");
    cartDiscounts += integer(line, "cart_discount");
    anyCartDiscount = anyCartDiscount || integer(line, "cart_discount") != 0;
  }
  std::string html = "<table>\n";
  // Line discounts already show beside their lines, so they come off here too and this row equals
  // the sum of the line amounts: a subtotal of 4500 with line discounts of 200 shows 4300.
  html += row("المجموع", money(integer(sale, "subtotal") - lineDiscounts));
  if (anyCartDiscount) html += row("خصم", "-" + money(cartDiscounts));
  // Tax inside the prices is shown as a part of the total; tax on top is one more term of the sum.
  if (const auto tax = integer(sale, "tax"); taxOnTop) {
    html += row("الضريبة", "+" + money(tax));
  } else if (tax != 0) {
    html += row("منها الضريبة", money(tax), "sm");
  }
  html += row("الإجمالي", catalog::formatMoney(integer(sale, "total")), "total");
  for (const auto& payment : payments) {
    html += row(escapeHtml(catalog::paymentMethodLabel(payment["method"].get<std::string>())),
                money(integer(payment, "amount")));
  }
  if (const auto change = integer(sale, "change_due"); change > 0) html += row("الباقي للزبون", money(change), "", "amt b");
  return html + "</table>\n";
}

using SettingLookup = std::function<std::string(std::string_view)>;

// Declared ahead because receiptFrame, which has to sit outside the unnamed namespace, calls it
// before its definition.
std::string framed(const SettingLookup& setting, std::string_view bodyHtml);

}  // namespace

std::string receiptFrame(store::Database& db, std::string_view bodyHtml) {
  // Capturing db by reference is enough, since framed uses the lookup only before it returns.
  return framed([&db](std::string_view key) { return store::getSetting(db, key); }, bodyHtml);
}

namespace {

std::string framed(const SettingLookup& setting, std::string_view bodyHtml) {
  // Any text other than exactly "80", empty included, gives the narrow roll.
  const std::string width = setting("receipt_width") == "80" ? "80mm" : "58mm";
  std::string style(RECEIPT_STYLE);
  // The 7 below is the length of "{width}". The search resumes where the width was just written,
  // and since that text holds no placeholder the loop ends.
  for (auto at = style.find("{width}"); at != std::string::npos; at = style.find("{width}", at)) {
    style.replace(at, 7, width);
  }

  std::string html = "<!DOCTYPE html>\n<html lang=\"ar\" dir=\"rtl\">\n<head>\n<meta charset=\"utf-8\">\n<style>";
  html += style;
  html += "</style>\n</head>\n<body>\n";
  // The name and footer lines are written even when their settings are empty; address, phone and
  // ICE appear only when set.
  html += centredLine(escapeHtml(setting("store_name")), "c b lg");
  if (const auto address = setting("store_address"); !address.empty()) {
    html += centredLine(escapeHtml(address), "c sm");
  }
  if (const auto phone = setting("store_phone"); !phone.empty()) {
    html += centredLine(escapeHtml(phone), "c sm");
  }
  if (const auto ice = setting("store_ice"); !ice.empty()) {
    html += centredLine("ICE: " + escapeHtml(ice), "c sm");
  }
  html += "<div class=\"sep\"></div>\n";
  html += bodyHtml;
  html += "<div class=\"sep\"></div>\n";
  html += centredLine(escapeHtml(setting("receipt_footer")), "c");
  html += centredLine("Qasirola POS", "c sm");
  html += "</body>\n</html>\n";
  return html;
}

}  // namespace

// Uses the same table builders as a real sale, so a layout change shows in both. The database is
// read only for settings.
std::string sampleReceipt(store::Database& db, const nlohmann::ordered_json& overrides, std::string_view sellerName) {
  // The tables calculate from these figures, so they must agree with the lines: 2 × 1500 + 1 ×
  // 1500 = 4500. A change_due above 0 makes the change row appear in the sample.
  const store::Row sale = {{"number", 1},      {"created_at", store::nowIso()}, {"customer_name", nullptr},
                           {"subtotal", 4500}, {"discount", 0},                 {"tax", 0},
                           {"total", 4500},    {"change_due", 500},             {"user_name", sellerName}};
  const std::vector<store::Row> lines = {
      {{"name", "Article exemple"}, {"qty", 2}, {"unit_price", 1500}, {"line_discount", 0}, {"cart_discount", 0},
       {"tax", 0}, {"total", 3000}},
      {{"name", "Prestation"}, {"qty", 1}, {"unit_price", 1500}, {"line_discount", 0}, {"cart_discount", 0},
       {"tax", 0}, {"total", 1500}},
  };
  const std::vector<store::Row> payments = {{{"method", "cash"}, {"amount", 4500}}};

  std::string body = headerTable(sale);
  body += "<div class=\"sep\"></div>\n";
  body += linesTable(lines, false);
  body += "<div class=\"sep\"></div>\n";
  body += totalsTable(sale, lines, payments, false);
  return framed(
      [&](std::string_view key) {
        // When overrides is not an object the lookup in it is skipped, and the stored setting is
        // used.
        const auto it = overrides.is_object() ? overrides.find(std::string(key)) : overrides.end();
        // An override that is empty text still wins, so clearing the address removes its line from
        // the sample. An absent key, or a value that is not text, falls through to the stored
        // setting.
        if (overrides.is_object() && it != overrides.end() && it->is_string()) return it->get<std::string>();
        return store::getSetting(db, key);
      },
      body);
}

std::string saleReceipt(store::Database& db, std::string_view saleId) {
  const Params id = Params::array({saleId});
  // The LEFT JOIN keeps a sale whose user row is gone; user_name is then null.
  const auto sale = db.get(R"(SELECT s.number, s.created_at, s.customer_name, s.subtotal, s.discount, s.tax, s.total,
                                     s.change_due,
                                     u.name AS user_name
                              FROM sales s LEFT JOIN users u ON u.id = s.user_id WHERE s.id = ?)",
                           id);
  if (!sale) return {};
  const auto lines = db.all(
      "SELECT name, qty, unit_price, line_discount, cart_discount, tax, total FROM sale_lines WHERE sale_id = ? "
      "ORDER BY rowid",
      id);
  const auto payments = db.all("SELECT method, amount FROM sale_payments WHERE sale_id = ? ORDER BY rowid", id);

  // Decided once and given to both tables, because the lines must leave the tax out exactly when
  // the totals add it.
  const bool taxOnTop = taxAddedOnTop(*sale);
  std::string body = headerTable(*sale);
  body += "<div class=\"sep\"></div>\n";
  body += linesTable(lines, taxOnTop);
  body += "<div class=\"sep\"></div>\n";
  body += totalsTable(*sale, lines, payments, taxOnTop);
  return receiptFrame(db, body);
}

}  // namespace qasirola::selling
