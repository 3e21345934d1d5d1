/*
 * Rewrites the stored lines of one document by deleting them all and inserting the checked ones
 * with new ids, so a line id does not outlast an edit.
 */
#include "documents/document_lines.h"

#include "accounts/values.h"
#include "store/clock.h"
#include "store/database.h"

namespace qasirola::documents {

void replaceDocumentLines(store::Database& db, std::string_view documentId, const CheckedDocument& checked) {
  db.run("DELETE FROM document_lines WHERE document_id = ?", store::Params::array({documentId}));
  for (std::size_t i = 0; i < checked.lines.size(); ++i) {
    const auto& texts = checked.lines[i];
    // The texts and the amounts of one line sit at the same index, so totals.lines has to be at
    // least as long as lines and in the same order.
    const auto& amounts = checked.totals.lines[i];
    db.run(R"(
INSERT INTO document_lines (id, document_id, position, product_id, name, description, unit, qty_milli, unit_price,
                            discount_bp, tax_rate, tax, total)
VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))",
           store::Params::array({store::newId(), documentId, static_cast<std::int64_t>(i + 1),
                                 accounts::textOrNull(texts.productId), texts.name,
                                 accounts::textOrNull(texts.description), accounts::textOrNull(texts.unit),
                                 amounts.qtyMilli, amounts.unitPrice, amounts.discountBp, amounts.taxRate, amounts.tax,
                                 amounts.total}));
  }
}

}  // namespace qasirola::documents
