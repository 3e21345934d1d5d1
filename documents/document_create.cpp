/*
 * Creates a quote or an invoice as a numbered draft. The input is checked and the dates and terms
 * are settled first; then one transaction takes the number, inserts the document, writes its lines
 * and journals it. The shorter createDocument only looks up the shop's price mode and passes on to
 * the longer one, which conversions call directly with the mode of their source.
 */
#include "documents/document_create.h"

#include <cstdio>

#include "access/permissions.h"
#include "accounts/values.h"
#include "documents/document_dates.h"
#include "documents/document_lines.h"
#include "store/clock.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/settings.h"
#include "store/text.h"

namespace qasirola::documents {
namespace {

// Pads the number to at least four digits and never cuts it: quote 7 of 2025 is "DEV-2025-0007",
// and number 12345 is written in full. Any type but "quote" gets FAC, so the type must have been
// checked before.
std::string documentRef(std::string_view type, int year, std::int64_t number) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04lld", static_cast<long long>(number));
  return std::string(type == "quote" ? "DEV" : "FAC") + "-" + std::to_string(year) + "-" + digits;
}

}  // namespace

// Only the exact text "1" means that prices include tax; any other value counts as no.
bool shopPricesIncludeTax(store::Database& db) { return store::getSetting(db, "prices_include_tax") == "1"; }

std::string createDocument(const store::DomainContext& ctx, const DocumentInput& input) {
  return createDocument(ctx, input, shopPricesIncludeTax(ctx.db));
}

std::string createDocument(const store::DomainContext& ctx, const DocumentInput& input, bool pricesIncludeTax) {
  access::requirePermission(ctx, "documents");
  const auto checked = checkDocumentInput(ctx.db, input, pricesIncludeTax);
  requireDocumentType(input.type);
  const std::string& type = input.type;

  const std::string issueDate = checked.issueDate.empty() ? todayUtc(ctx) : checked.issueDate;
  // The year is that of the issue date, not of today: an invoice dated 2024-12-31 but entered in
  // January takes its number from the counter "doc_invoice_2024".
  const int year = std::stoi(issueDate.substr(0, 4));
  // The default is counted from the issue date settled above, so a backdated document also gets an
  // earlier due date.
  const std::string dueDate = checked.dueDate.empty() ? addDays(issueDate, termDays(ctx.db, type)) : checked.dueDate;
  // Empty terms count as none given, so they bring in the shop's text rather than leaving the
  // document without terms.
  const std::string terms = checked.terms && !checked.terms->empty()
                                ? *checked.terms
                                : std::string(store::trimText(store::getSetting(ctx.db, "doc_terms")));

  // convertQuoteToInvoice and duplicateDocument call this from inside their own transaction, so tx
  // has to work when nested.
  return ctx.db.tx([&] {
    // The number is taken after all checks and within the transaction, so refused input uses none
    // up and a failed insert does not leave a gap.
    const auto number = store::nextCounter(ctx.db, "doc_" + type + "_" + std::to_string(year));
    const auto ref = documentRef(type, year, number);
    const auto id = store::newId();
    const auto now = store::ctxNow(ctx);
    const auto& totals = checked.totals;
    // The document starts as a draft with nothing paid. `:now` is bound once and used twice, so
    // created_at and updated_at begin equal.
    ctx.db.run(R"(
INSERT INTO documents (id, type, year, number, ref, status, customer_id, customer_name, customer_phone, customer_address,
                       customer_ice, issue_date, due_date, subtotal, discount, tax, total, paid, prices_include_tax,
                       notes, terms, template, source, user_id, created_at, updated_at)
VALUES (:id, :type, :year, :number, :ref, 'draft', :customer_id, :customer_name, :customer_phone, :customer_address,
        :customer_ice, :issue_date, :due_date, :subtotal, :discount, :tax, :total, 0, :prices_include_tax,
        :notes, :terms, :template, :source, :user_id, :now, :now))",
               {{"id", id},
                {"type", type},
                {"year", year},
                {"number", number},
                {"ref", ref},
                {"customer_id", accounts::textOrNull(checked.customerId)},
                {"customer_name", checked.customerName},
                {"customer_phone", accounts::textOrNull(checked.customerPhone)},
                {"customer_address", accounts::textOrNull(checked.customerAddress)},
                {"customer_ice", accounts::textOrNull(checked.customerIce)},
                {"issue_date", issueDate},
                {"due_date", dueDate},
                {"subtotal", totals.subtotal},
                {"discount", totals.discount},
                {"tax", totals.tax},
                {"total", totals.total},
                {"prices_include_tax", pricesIncludeTax},
                {"notes", accounts::textOrNull(checked.notes)},
                {"terms", accounts::textOrNull(terms)},
                {"template", accounts::textOrNull(checked.templateId.value_or(""))},
                {"source", checked.source},
                {"user_id", ctx.actor.id},
                {"now", now}});
    // Lines refer to the document by its id, so they are written after its row.
    replaceDocumentLines(ctx.db, id, checked);
    store::appendJournal(ctx, "document", id, {{"ref", ref}, {"type", type}, {"total", totals.total}});
    return id;
  });
}

}  // namespace qasirola::documents
