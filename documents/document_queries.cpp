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

std::string textOf(const store::Row& row, const char* column) {
  const auto& value = row[column];
  return value.is_string() ? value.get<std::string>() : std::string();
}

Document documentOf(const store::Row& row) {
  Document d;
  d.id = textOf(row, "id");
  d.type = textOf(row, "type");
  d.year = static_cast<int>(store::integerOrZero(row["year"]));
  d.number = static_cast<int>(store::integerOrZero(row["number"]));
  d.ref = textOf(row, "ref");
  d.status = textOf(row, "status");
  d.customerId = textOf(row, "customer_id");
  d.customerName = textOf(row, "customer_name");
  d.customerPhone = textOf(row, "customer_phone");
  d.customerAddress = textOf(row, "customer_address");
  d.customerIce = textOf(row, "customer_ice");
  d.issueDate = textOf(row, "issue_date");
  d.dueDate = textOf(row, "due_date");
  d.subtotal = store::integerOrZero(row["subtotal"]);
  d.discount = store::integerOrZero(row["discount"]);
  d.tax = store::integerOrZero(row["tax"]);
  d.total = store::integerOrZero(row["total"]);
  d.paid = store::integerOrZero(row["paid"]);
  d.pricesIncludeTax = store::integerOrZero(row["prices_include_tax"]) != 0;
  d.notes = textOf(row, "notes");
  d.terms = textOf(row, "terms");
  d.templateId = textOf(row, "template");
  d.sourceDocId = textOf(row, "source_doc_id");
  d.saleId = textOf(row, "sale_id");
  d.source = textOf(row, "source");
  d.userId = textOf(row, "user_id");
  d.createdAt = textOf(row, "created_at");
  d.updatedAt = textOf(row, "updated_at");
  return d;
}

DocumentLine lineOf(const store::Row& row) {
  DocumentLine line;
  line.id = textOf(row, "id");
  line.position = static_cast<int>(store::integerOrZero(row["position"]));
  line.productId = textOf(row, "product_id");
  line.name = textOf(row, "name");
  line.description = textOf(row, "description");
  line.unit = textOf(row, "unit");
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
  return std::move(*document);
}

std::vector<Document> listDocuments(const store::DomainContext& ctx, const DocumentQuery& query) {
  requireDocumentType(query.type);
  const auto limit = std::clamp<std::int64_t>(query.limit.value_or(DEFAULT_LIMIT), 1, LIMIT_MAX);
  const std::string search(store::trimText(query.search));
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
  const auto row = *ctx.db.get(R"(
SELECT COUNT(*) AS count, COALESCE(SUM(total), 0) AS total, COALESCE(SUM(paid), 0) AS paid FROM documents
WHERE type = ? AND year = ? AND status <> 'cancelled')",
                               store::Params::array({type, year}));
  YearTotals totals{store::integerOrZero(row["count"]), store::integerOrZero(row["total"]),
                    store::integerOrZero(row["paid"])};
  totals.unpaid = totals.total - totals.paid;
  return totals;
}

}  // namespace qasirola::documents
