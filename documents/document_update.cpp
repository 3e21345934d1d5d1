/*
 * Rewrites an existing quote or invoice in place, inside one transaction. The stored row supplies
 * the type, the status and the prices flag; checkDocumentInput turns the input into checked fields
 * and totals computed with that flag; isEditable then decides whether the status still allows a
 * change. The document row, its lines and the journal entry are written from the same checked
 * result, so the stored sums match the stored lines.
 */
#include "documents/document_update.h"

#include "access/permissions.h"
#include "accounts/values.h"
#include "documents/document_lines.h"
#include "documents/document_queries.h"
#include "store/clock.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/pos_error.h"

namespace qasirola::documents {

bool isEditable(std::string_view type, std::string_view status) {
  if (type == "quote") return status == "draft" || status == "sent";
  return status == "draft";
}

void updateDocument(const store::DomainContext& ctx, std::string_view documentId, const DocumentInput& input) {
  access::requirePermission(ctx, "documents");
  ctx.db.tx([&] {
    const auto row = ctx.db.get("SELECT type, status, prices_include_tax FROM documents WHERE id = ?",
                                store::Params::array({documentId}));
    // The input is judged before the document is looked for, as creation judges it.
    const bool pricesIncludeTax = row ? store::integerOrZero((*row)["prices_include_tax"]) != 0 : true;
    // The document's own flag is passed on, because the same prices under the other tax mode would
    // give different totals.
    const auto checked = checkDocumentInput(ctx.db, input, pricesIncludeTax);
    if (!row) throw store::PosError(DOCUMENT_NOT_FOUND);
    const auto type = (*row)["type"].get<std::string>();
    // Must come before the first write: the UPDATE below filters on the id alone and would change
    // a document in any status.
    if (!isEditable(type, (*row)["status"].get<std::string>())) {
      throw store::PosError(type == "invoice" ? "الفاتورة الصادرة لا تُعدّل: ألغها وأنشئ أخرى."
                                              : "لا يمكن تعديل هذا العرض.");
    }

    const auto& totals = checked.totals;
    // A missing value is treated in three ways. Customer fields and notes are overwritten, so a
    // blank phone is stored as null. A blank date arrives as null and COALESCE keeps the stored
    // one. Template and terms carry a separate given flag, since null alone could not tell "leave
    // as is" from "clear": absent terms stay, while terms given blank become null.
    ctx.db.run(R"(
UPDATE documents SET
  customer_id = :customer_id, customer_name = :customer_name, customer_phone = :customer_phone,
  customer_address = :customer_address, customer_ice = :customer_ice, notes = :notes,
  issue_date = COALESCE(:issue_date, issue_date), due_date = COALESCE(:due_date, due_date),
  template = CASE WHEN :template_given THEN :template ELSE template END,
  terms = CASE WHEN :terms_given THEN :terms ELSE terms END,
  subtotal = :subtotal, discount = :discount, tax = :tax, total = :total, updated_at = :now
WHERE id = :id)",
               {{"id", documentId},
                {"customer_id", accounts::textOrNull(checked.customerId)},
                {"customer_name", checked.customerName},
                {"customer_phone", accounts::textOrNull(checked.customerPhone)},
                {"customer_address", accounts::textOrNull(checked.customerAddress)},
                {"customer_ice", accounts::textOrNull(checked.customerIce)},
                {"notes", accounts::textOrNull(checked.notes)},
                {"issue_date", accounts::textOrNull(checked.issueDate)},
                {"due_date", accounts::textOrNull(checked.dueDate)},
                {"template_given", checked.templateId.has_value()},
                {"template", accounts::textOrNull(checked.templateId.value_or(""))},
                {"terms_given", checked.terms.has_value()},
                {"terms", accounts::textOrNull(checked.terms.value_or(""))},
                {"subtotal", totals.subtotal},
                {"discount", totals.discount},
                {"tax", totals.tax},
                {"total", totals.total},
                {"now", store::ctxNow(ctx)}});
    replaceDocumentLines(ctx.db, documentId, checked);
    store::appendJournal(ctx, "document_update", std::string(documentId), {{"total", totals.total}});
  });
}

}  // namespace qasirola::documents
