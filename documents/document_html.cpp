/*
 * Renders a stored document as one complete HTML page with its styles inline. renderDocumentHtml
 * settles the shop's identity, template, language and optional columns once, then appends the
 * sections in page order, each built by a helper that returns its own piece of markup. Texts from
 * data pass through escapeHtml, mostly by way of bdi, ltr or multiline, while the fixed labels are
 * inserted as they are. Values in options.settings take the place of the shop's stored settings
 * throughout.
 */
#include "documents/document_html.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "accounts/store_identity.h"
#include "catalog/formats.h"
#include "catalog/money.h"
#include "documents/amount_in_words.h"
#include "documents/document_labels.h"
#include "documents/document_styles.h"
#include "store/settings.h"
#include "store/text.h"

namespace qasirola::documents {

namespace {

using catalog::escapeHtml;

// Turns a label into a string for joining and does not escape it, so it is meant for the fixed
// labels and not for data.
std::string text(std::string_view label) { return std::string(label); }

// Numbers, references, dates and phone numbers keep their left-to-right order on Arabic pages.
std::string ltr(const std::string& escaped) { return "<span class=\"ltr\" dir=\"ltr\">" + escaped + "</span>"; }
// ltr adds markup and expects text that is already escaped, hence the order: format, escape, wrap.
std::string money(std::int64_t centimes) { return ltr(escapeHtml(catalog::formatMoney(centimes))); }

// A text from data, escaped and set apart in its own direction, so a French address keeps its
// order on an Arabic page and the reverse.
std::string bdi(std::string_view value) { return "<bdi>" + escapeHtml(value) + "</bdi>"; }

// The same line by line, its line breaks kept.
std::string multiline(std::string_view value) {
  std::string html;
  std::size_t start = 0;
  // `<=` lets a text that ends in a line break yield its last, empty line; an empty text yields
  // one empty bdi element.
  while (start <= value.size()) {
    auto end = value.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = value.size();
    if (start > 0) html += "<br>";
    html += bdi(value.substr(start, end - start));
    // A CR followed by LF is one break: in "a\r\nb" the end moves from 1 to 2, the next line
    // starts at 3 and a single <br> is written. A lone CR or LF is a break too.
    if (end + 1 < value.size() && value[end] == '\r' && value[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return html;
}

// Empty items are skipped, so a missing city or phone leaves no stray separator. Nothing is
// escaped here: callers pass either plain texts and escape the result, or finished markup.
std::string join(const std::vector<std::string>& items, std::string_view separator) {
  std::string line;
  for (const auto& item : items) {
    if (item.empty()) continue;
    if (!line.empty()) line += separator;
    line += item;
  }
  return line;
}

// The first two characters of the shop's name in upper case ("QL" without a name), for the square
// that stands in for a logo. Multi-byte characters stay whole.
std::string initialsOf(std::string_view name) {
  name = store::trimText(name);
  if (name.empty()) return "QL";
  std::string initials;
  std::size_t at = 0;
  for (int taken = 0; taken < 2 && at < name.size(); ++taken) {
    const auto lead = static_cast<unsigned char>(name[at]);
    // The first byte of a UTF-8 character tells its length; a byte that cannot start one is taken
    // as a character of its own.
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A character cut off at the end of the name must not be read past the end.
    length = std::min(length, name.size() - at);
    std::string character(name.substr(at, length));
    // Capitals are made for a..z and the two-byte Latin-1 letters only: é (C3 A9) becomes É (C3
    // 89). Other scripts, Arabic among them, pass unchanged.
    if (length == 1 && lead >= 'a' && lead <= 'z') {
      character[0] = static_cast<char>(lead - 'a' + 'A');
    } else if (length == 2 && lead == 0xC3) {
      // Latin-1 small letters à..þ (except ÷) have their capital 0x20 below.
      const auto second = static_cast<unsigned char>(character[1]);
      if (second >= 0xA0 && second <= 0xBE && second != 0xB7) character[1] = static_cast<char>(second - 0x20);
    }
    initials += character;
    at += length;
  }
  return initials;
}

// A key present in the options wins even when its value is empty; the database is asked only when
// the key is missing.
std::string settingOf(store::Database& db, const DocumentRenderOptions& options, const std::string& key) {
  const auto found = options.settings.find(key);
  return found != options.settings.end() ? found->second : store::getSetting(db, key);
}

// The first known template wins, in the order request, document, shop setting. Unknown or empty
// names are passed over, so the id that later goes into the body class and the style sheet is one
// from the list.
std::string chosenTemplate(store::Database& db, const Document& document, const DocumentRenderOptions& options) {
  for (const auto& candidate : {options.templateId, document.templateId, settingOf(db, options, "doc_template")}) {
    if (isDocumentTemplate(candidate)) return candidate;
  }
  return "modern";
}

// The setting is read only when the request names no language. Anything but "ar" ends as French,
// so a request for "en" gives French even if the shop's setting is Arabic.
std::string chosenLanguage(store::Database& db, const DocumentRenderOptions& options) {
  const auto lang = options.lang.empty() ? settingOf(db, options, "doc_language") : options.lang;
  return lang == "ar" ? "ar" : "fr";
}

// Only paid and cancelled documents carry a mark; other statuses add nothing to the page.
std::string stampMark(const Document& document, const DocumentLabels& labels) {
  if (document.status == "paid") return "<div class=\"stamp-mark paid\">" + text(labels.paid) + "</div>\n";
  if (document.status == "cancelled") return "<div class=\"stamp-mark cancelled\">" + text(labels.cancelled) + "</div>\n";
  return "";
}

std::string header(const Document& document, const accounts::StoreIdentity& shop, const DocumentLabels& labels) {
  std::string html = "<header class=\"doc-header\">\n<div class=\"company\">";
  if (!shop.logo.empty()) {
    html += "<img class=\"logo\" src=\"" + escapeHtml(shop.logo) + "\" alt=\"\">";
  } else {
    html += "<div class=\"logo initials\">" + escapeHtml(initialsOf(shop.name)) + "</div>";
  }
  html += "<div class=\"company-text\"><div class=\"store-name\">" + bdi(shop.name) + "</div>";
  if (!shop.activity.empty()) html += "<div class=\"company-line\">" + bdi(shop.activity) + "</div>";
  // The address and city are joined as plain text and then escaped and isolated as one unit. The
  // contact parts below are wrapped one by one, since each may run in its own direction.
  const auto place = join({shop.address, shop.city}, ", ");
  if (!place.empty()) html += "<div class=\"company-line\">" + bdi(place) + "</div>";
  const auto contact = join({shop.phone.empty() ? "" : text(labels.tel) + " : " + ltr(escapeHtml(shop.phone)),
                             shop.email.empty() ? "" : bdi(shop.email), shop.website.empty() ? "" : bdi(shop.website)},
                            " · ");
  if (!contact.empty()) html += "<div class=\"company-line\">" + contact + "</div>";
  html += "</div></div>\n";

  const bool quote = document.type == "quote";
  html += "<div class=\"title-block\"><h1 class=\"doc-title\">" + text(quote ? labels.quote : labels.invoice) + "</h1>";
  html += "<div class=\"doc-ref\">" + text(labels.number) + " <b>" + ltr(escapeHtml(document.ref)) + "</b></div>";
  html += "<div class=\"doc-dates\">" + text(labels.date) + " : " + ltr(escapeHtml(catalog::formatDocDate(document.issueDate)));
  // The same stored date reads as the end of validity on a quote and as the payment date on an
  // invoice.
  if (!document.dueDate.empty()) {
    html += " · " + text(quote ? labels.valid : labels.due) + " : " + ltr(escapeHtml(catalog::formatDocDate(document.dueDate)));
  }
  html += "</div></div>\n</header>\n";
  return html;
}

// Prints the customer details held by the document itself, with no lookup of the customer record.
// The name is always written; the other rows appear only when filled.
std::string clientBlock(const Document& document, const DocumentLabels& labels) {
  std::string html = "<section class=\"client\"><div class=\"label\">" + text(labels.client) + "</div>";
  html += "<div class=\"name\">" + bdi(document.customerName) + "</div>";
  if (!document.customerAddress.empty()) html += "<div>" + multiline(document.customerAddress) + "</div>";
  if (!document.customerPhone.empty()) {
    html += "<div>" + text(labels.phone) + " : " + ltr(escapeHtml(document.customerPhone)) + "</div>";
  }
  if (!document.customerIce.empty()) html += "<div>ICE : " + ltr(escapeHtml(document.customerIce)) + "</div>";
  return html + "</section>\n";
}

// The two flags add a cell to the heading and to every row alike, so a new optional column must be
// tested in both places or the cells shift.
std::string linesTable(const Document& document, const DocumentLabels& labels, bool withDiscount, bool withVat) {
  std::string html = "<table class=\"lines\">\n<thead><tr><th class=\"designation\">" + text(labels.designation) + "</th>";
  html += "<th class=\"num\">" + text(labels.qty) + "</th><th class=\"num\">" + text(labels.unitPrice) + "</th>";
  if (withDiscount) html += "<th class=\"num\">" + text(labels.discount) + "</th>";
  if (withVat) html += "<th class=\"num\">" + text(labels.vat) + "</th>";
  html += "<th class=\"num\">" + text(labels.amount) + "</th></tr></thead>\n<tbody>\n";
  for (const auto& line : document.lines) {
    html += "<tr><td class=\"designation\"><div class=\"line-name\">" + bdi(line.name) + "</div>";
    if (!line.description.empty()) html += "<div class=\"line-desc\">" + multiline(line.description) + "</div>";
    html += "</td><td class=\"num\">" + ltr(escapeHtml(catalog::formatQtyMilli(line.qtyMilli)));
    if (!line.unit.empty()) html += " <small class=\"unit\">" + bdi(line.unit) + "</small>";
    html += "</td><td class=\"num\">" + money(line.unitPrice) + "</td>";
    if (withDiscount) {
      // A line without a discount still needs its cell when another line has one, so it gets a
      // dash.
      html += "<td class=\"num\">" + (line.discountBp > 0 ? ltr(escapeHtml(catalog::formatRate(line.discountBp))) : "—") + "</td>";
    }
    if (withVat) html += "<td class=\"num\">" + ltr(escapeHtml(catalog::formatRate(line.taxRate))) + "</td>";
    html += "<td class=\"num total\">" + money(line.total) + "</td></tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

// Sums of the lines that share one tax rate: the rate in basis points, the amounts in centimes.
struct VatRow {
  std::int64_t rate = 0;
  std::int64_t base = 0;
  std::int64_t tax = 0;
};

// One row per rate of the lines, lowest first.
std::vector<VatRow> vatBreakdown(const Document& document) {
  std::vector<VatRow> rows;
  for (const auto& line : document.lines) {
    auto row = std::find_if(rows.begin(), rows.end(), [&](const VatRow& r) { return r.rate == line.taxRate; });
    // insert returns a valid iterator to the new row even when the vector has moved its storage,
    // so `row` can be used right after.
    if (row == rows.end()) row = rows.insert(rows.end(), VatRow{line.taxRate});
    // A line's total includes its tax, so the base is the difference: a total of 12000 with 2000
    // of tax adds 10000 to the base and 2000 to the tax.
    row->base += line.total - line.tax;
    row->tax += line.tax;
  }
  std::sort(rows.begin(), rows.end(), [](const VatRow& a, const VatRow& b) { return a.rate < b.rate; });
  return rows;
}

// The breakdown by rate is summed from the lines, while the sums under it are the document's
// stored figures. The tax row of the sums is printed even when no line is taxed and the breakdown
// is left out.
std::string totals(const Document& document, const DocumentLabels& labels, bool withVat) {
  std::string html = "<div class=\"totals\">\n";
  if (withVat) {
    html += "<table class=\"vat-table\"><thead><tr><th>" + text(labels.rate) + "</th><th class=\"num\">" + text(labels.base) +
            "</th><th class=\"num\">" + text(labels.vat) + "</th></tr></thead><tbody>\n";
    for (const auto& row : vatBreakdown(document)) {
      html += "<tr><td>" + text(labels.vat) + " " + ltr(escapeHtml(catalog::formatRate(row.rate))) + "</td><td class=\"num\">" +
              money(row.base) + "</td><td class=\"num\">" + money(row.tax) + "</td></tr>\n";
    }
    html += "</tbody></table>\n";
  }
  html += "<table class=\"sums\"><tbody>\n";
  if (document.discount != 0) {
    html += "<tr class=\"discount\"><td>" + text(labels.discountTotal) + "</td><td class=\"num\">" +
            ltr("- " + escapeHtml(catalog::formatMoney(document.discount))) + "</td></tr>\n";
  }
  html += "<tr><td>" + text(labels.totalHt) + "</td><td class=\"num\">" + money(document.subtotal) + "</td></tr>\n";
  html += "<tr><td>" + text(labels.totalVat) + "</td><td class=\"num\">" + money(document.tax) + "</td></tr>\n";
  html += "<tr class=\"grand\"><td>" + text(labels.totalTtc) + "</td><td class=\"num\">" + money(document.total) + "</td></tr>\n";
  return html + "</tbody></table>\n</div>\n";
}

// Spells the same stored total that the grand total row shows in figures, so the two agree.
std::string wordsLine(const Document& document, const DocumentLabels& labels, bool arabic) {
  const auto words = arabic ? amountInWordsAr(document.total) : amountInWordsFr(document.total);
  return "<p class=\"words\">" + text(document.type == "quote" ? labels.wordsQuote : labels.wordsInvoice) + " : <b>" +
         escapeHtml(words) + "</b>.</p>\n";
}

// The notes-terms block is written even when both texts are empty, so the signature box is the
// second element of the section on every document.
std::string bottom(const Document& document, const DocumentLabels& labels) {
  std::string html = "<div class=\"bottom\">\n<div class=\"notes-terms\">";
  if (!document.notes.empty()) {
    html += "<div class=\"notes\"><div class=\"block-label\">" + text(labels.notes) + "</div>" + multiline(document.notes) + "</div>";
  }
  if (!document.terms.empty()) {
    html += "<div class=\"terms\"><div class=\"block-label\">" + text(labels.terms) + "</div>" + multiline(document.terms) + "</div>";
  }
  html += "</div>\n<div class=\"signature\">" + text(labels.stamp) + "</div>\n</div>\n";
  return html;
}

std::string footer(const accounts::StoreIdentity& shop, const DocumentLabels& labels) {
  std::string html = "<footer>";
  if (const auto legal = accounts::storeLegalLine(shop); !legal.empty()) html += "<div class=\"legal\">" + legal + "</div>";
  // The bank's name is shown only together with an account number; without a RIB the whole block
  // is left out.
  if (!shop.rib.empty()) {
    html += "<div class=\"bank\">";
    if (!shop.bank.empty()) html += text(labels.bank) + " : " + bdi(shop.bank) + " · ";
    html += text(labels.rib) + " : " + ltr(escapeHtml(shop.rib)) + "</div>";
  }
  if (!shop.footer.empty()) html += "<div class=\"footer-text\">" + multiline(shop.footer) + "</div>";
  return html + "</footer>\n";
}

}  // namespace

// Compares exactly, case included; an empty id is simply no match unless the list holds one.
bool isDocumentTemplate(std::string_view id) {
  return std::any_of(std::begin(DOCUMENT_TEMPLATES), std::end(DOCUMENT_TEMPLATES),
                     [&](const DocumentTemplate& t) { return t.id == id; });
}

std::string renderDocumentHtml(store::Database& db, const Document& document, const DocumentRenderOptions& options) {
  // Receives the same overrides that settingOf consults, so the shop's details and the choice of
  // template and language come from one set of values.
  const auto shop = accounts::storeIdentity(db, options.settings);
  const auto templateId = chosenTemplate(db, document, options);
  const auto lang = chosenLanguage(db, options);
  const bool arabic = lang == "ar";
  const auto& labels = documentLabels(lang);
  // One discounted line is enough to show the discount column for the whole table, and one taxed
  // line likewise brings in the tax column and the breakdown.
  const bool withDiscount =
      std::any_of(document.lines.begin(), document.lines.end(), [](const DocumentLine& l) { return l.discountBp > 0; });
  const bool withVat =
      std::any_of(document.lines.begin(), document.lines.end(), [](const DocumentLine& l) { return l.taxRate > 0; });

  std::string html = "<!DOCTYPE html>\n<html lang=\"" + lang + "\" dir=\"" + (arabic ? "rtl" : "ltr") + "\">\n<head>\n";
  // A title element holds text only, so the reference and shop name are escaped without the bdi or
  // span used in the body.
  html += "<meta charset=\"utf-8\">\n<title>" + escapeHtml(document.ref + " — " + shop.name) + "</title>\n";
  html += "<style>" + documentStyles(templateId, lang, shop.brandColour) + "</style>\n</head>\n";
  // The "t-" class carries the same template id that was given to documentStyles, so the two must
  // change together.
  html += "<body class=\"t-" + templateId + "\">\n<div class=\"page\">\n";
  html += stampMark(document, labels);
  html += header(document, shop, labels);
  html += clientBlock(document, labels);
  html += linesTable(document, labels, withDiscount, withVat);
  html += totals(document, labels, withVat);
  html += wordsLine(document, labels, arabic);
  html += bottom(document, labels);
  html += footer(shop, labels);
  html += "</div>\n</body>\n</html>\n";
  return html;
}

}  // namespace qasirola::documents
