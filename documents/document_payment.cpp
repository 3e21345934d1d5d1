/*
 * Settles an invoice in one transaction: it reads the document, checks its type, its status and
 * the method, puts cash into the drawer when needed, then marks the invoice paid and journals it.
 * The checks come before the writes, and an exception in the cash part leaves the invoice as it
 * was.
 */
#include "documents/document_payment.h"

#include "access/permissions.h"
#include "accounts/cash_moves.h"
#include "accounts/sessions.h"
#include "documents/document_queries.h"
#include "store/clock.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/pos_error.h"

namespace qasirola::documents {

void recordDocumentPayment(const store::DomainContext& ctx, std::string_view documentId, std::string_view method) {
  access::requirePermission(ctx, "documents");
  ctx.db.tx([&] {
    // Read inside the transaction, so the status judged and the amount worked out belong to the
    // state being updated.
    const auto document = getDocument(ctx, documentId);
    if (document.type != "invoice") throw store::PosError("ليست فاتورة.");
    if (document.status == "draft") throw store::PosError("أصدر الفاتورة أولاً.");
    if (document.status != "issued") throw store::PosError("هذه الفاتورة لا تقبل الأداء.");
    if (method != "cash" && method != "card" && method != "transfer") throw store::PosError("طريقة دفع غير معروفة.");
    // What is still owed: a total of 12000 with 2000 already paid gives 10000, which is also the
    // amount journaled.
    const std::int64_t amount = document.total - document.paid;

    if (method == "cash") {
      access::requirePermission(ctx, "cash_moves");
      if (!accounts::currentSession(ctx)) throw store::PosError("افتح الصندوق لتسجيل أداء نقدي.");
      // An invoice of nothing puts nothing into the drawer.
      if (amount > 0) {
        accounts::recordCashMove(ctx, {.kind = "in",
                                       .amount = amount,
                                       .reason = "أداء الفاتورة " + document.ref + " — " + document.customerName,
                                       .category = "أداء فاتورة"});
      }
    }
    ctx.db.run("UPDATE documents SET status = 'paid', paid = total, updated_at = ? WHERE id = ?",
               store::Params::array({store::ctxNow(ctx), document.id}));
    store::appendJournal(ctx, "document_paid", document.id, {{"method", method}, {"amount", amount}});
  });
}

}  // namespace qasirola::documents
