/*
 * Reads documents and their lines from the database and turns rows into plain structs; nothing
 * here writes. The row readers are shared, so a single lookup and a list fill a Document in the
 * same way, but only the lookup loads its lines. findDocument reports a missing document as
 * nullopt and getDocument turns that into a PosError. The list and the year totals check the type
 * with requireDocumentType before they query.
 */
#include "documents/document_queries.h"

#include <algorithm>

#include "documents/document_input.h"
#include "store/database.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::documents {
namespace {

constexpr std::int64_t DEFAULT_LIMIT = 500;
constexpr std::int64_t LIMIT_MAX = 2000;


// Leaves lines empty: findDocument fills them with a second query, and a list goes without.
// Columns are read by name from a SELECT *, so a renamed column has to be changed here too.
Document documentOf(const store::Row& row) {
  Document d;
  d.id = store::textOrEmpty(row["id"]);
  d.type = store::textOrEmpty(row["type"]);
  d.year = static_cast<int>(store::integerOrZero(row["year"]));
  d.number = static_cast<int>(store::integerOrZero(row["number"]));
  d.ref = store::textOrEmpty(row["ref"]);
  d.status = store::textOrEmpty(row["status"]);
  d.customerId = store::textOrEmpty(row["customer_id"]);
  d.customerName = store::textOrEmpty(row["customer_name"]);
  d.customerPhone = store::textOrEmpty(row["customer_phone"]);
  d.customerAddress = store::textOrEmpty(row["customer_address"]);
  d.customerIce = store::textOrEmpty(row["customer_ice"]);
  d.issueDate = store::textOrEmpty(row["issue_date"]);
  d.dueDate = store::textOrEmpty(row["due_date"]);
  d.subtotal = store::integerOrZero(row["subtotal"]);
  d.discount = store::integerOrZero(row["discount"]);
  d.tax = store::integerOrZero(row["tax"]);
  d.total = store::integerOrZero(row["total"]);
  d.paid = store::integerOrZero(row["paid"]);
  d.pricesIncludeTax = store::integerOrZero(row["prices_include_tax"]) != 0;
  d.notes = store::textOrEmpty(row["notes"]);
  d.terms = store::textOrEmpty(row["terms"]);
  d.templateId = store::textOrEmpty(row["template"]);
  d.sourceDocId = store::textOrEmpty(row["source_doc_id"]);
  d.saleId = store::textOrEmpty(row["sale_id"]);
  d.source = store::textOrEmpty(row["source"]);
  d.userId = store::textOrEmpty(row["user_id"]);
  d.createdAt = store::textOrEmpty(row["created_at"]);
  d.updatedAt = store::textOrEmpty(row["updated_at"]);
  return d;
}

// Amounts are taken as stored, not worked out again from quantity, price and rates, so a document
// shows the figures it was saved with.
DocumentLine lineOf(const store::Row& row) {
  DocumentLine line;
  line.id = store::textOrEmpty(row["id"]);
  line.position = static_cast<int>(store::integerOrZero(row["position"]));
  line.productId = store::textOrEmpty(row["product_id"]);
  line.name = store::textOrEmpty(row["name"]);
  line.description = store::textOrEmpty(row["description"]);
  line.unit = store::textOrEmpty(row["unit"]);
  line.qtyMilli = store::integerOrZero(row["qty_milli"]);
  line.unitPrice = store::integerOrZero(row["unit_price"]);
  line.discountBp = store::integerOrZero(row["discount_bp"]);
  line.taxRate = store::integerOrZero(row["tax_rate"]);
  line.tax = store::integerOrZero(row["tax"]);
  line.total = store::integerOrZero(row["total"]);
  return line;
}

// The search text as a LIKE pattern matching it anywhere, its own % and _ taken literally.
std::string containsPattern(std::string_view text) {
  std::string pattern = "%";
  for (char c : text) {
    // The backslash is escaped as well, since it is the ESCAPE character of the query: "50%_a"
    // becomes "%50\%\_a%".
    if (c == '%' || c == '_' || c == '\\') pattern.push_back('\\');
    pattern.push_back(c);
  }
  pattern.push_back('%');
  return pattern;
}

}  // namespace

std::optional<Document> findDocument(store::Database& db, std::string_view id) {
  const auto row = db.get("SELECT * FROM documents WHERE id = ?", store::Params::array({id}));
  if (!row) return std::nullopt;
  auto document = documentOf(*row);
  for (const auto& line :
       db.all("SELECT * FROM document_lines WHERE document_id = ? ORDER BY position", store::Params::array({id}))) {
    document.lines.push_back(lineOf(line));
  }
  return document;
}

Document getDocument(const store::DomainContext& ctx, std::string_view id) {
  auto document = findDocument(ctx.db, id);
  if (!document) throw store::PosError(DOCUMENT_NOT_FOUND);
  // A plain return of *document would copy the document with all its lines; the move hands them
  // over.
  return std::move(*document);
}

std::vector<Document> listDocuments(const store::DomainContext& ctx, const DocumentQuery& query) {
  requireDocumentType(query.type);
  // A limit of 0 or less becomes 1 and 5000 becomes 2000, so the result stays bounded whatever the
  // caller passes.
  const auto limit = std::clamp<std::int64_t>(query.limit.value_or(DEFAULT_LIMIT), 1, LIMIT_MAX);
  const std::string search(store::trimText(query.search));
  // An empty status or search switches its own condition off. The status is not checked, so an
  // unknown one gives an empty list rather than an error. COALESCE lets a customer without a phone
  // compare as an empty text instead of NULL.
  const auto rows = ctx.db.all(R"(
SELECT * FROM documents
WHERE type = :type
  AND (:status = '' OR status = :status)
  AND (:search = '' OR ref LIKE :pattern ESCAPE '\' OR customer_name LIKE :pattern ESCAPE '\'
       OR COALESCE(customer_phone, '') LIKE :pattern ESCAPE '\')
ORDER BY year DESC, number DESC
LIMIT :limit)",
                               {{"type", query.type},
                                {"status", query.status},
                                {"search", search},
                                {"pattern", containsPattern(search)},
                                {"limit", limit}});
  std::vector<Document> documents;
  documents.reserve(rows.size());
  for (const auto& row : rows) documents.push_back(documentOf(row));
  return documents;
}

YearTotals documentYearTotals(const store::DomainContext& ctx, std::string_view type, std::int64_t year) {
  requireDocumentType(type);
  if (year < 1900 || year > 9999) throw store::PosError("السنة غير صالحة.");
  // An aggregate without GROUP BY returns one row even when nothing matches, so the result can be
  // dereferenced; COUNT is then 0 and COALESCE turns the NULL sums into 0. Drafts are counted, as
  // only cancelled documents are left out.
  const auto row = *ctx.db.get(R"(
SELECT COUNT(*) AS count, COALESCE(SUM(total), 0) AS total, COALESCE(SUM(paid), 0) AS paid FROM documents
WHERE type = ? AND year = ? AND status <> 'cancelled')",
                               store::Params::array({type, year}));
  YearTotals totals{store::integerOrZero(row["count"]), store::integerOrZero(row["total"]),
                    store::integerOrZero(row["paid"])};
  // With a total of 50000 and 20000 paid, 30000 is left.
  totals.unpaid = totals.total - totals.paid;
  return totals;
}

}  // namespace qasirola::documents
