/*
 * Moves quotes and invoices between states by a fixed table. setDocumentStatus checks the
 * permission, then in one transaction reads the document, asks statusChangeAllowed and lets
 * storeStatus write and journal the change. storeStatus does not consult the table itself.
 */
#include "documents/document_status.h"

#include <algorithm>
#include <array>

#include "access/permissions.h"
#include "documents/document_queries.h"
#include "store/clock.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/pos_error.h"

namespace qasirola::documents {
namespace {

// One row per type and starting state, since the lookup stops at the first match. A pair without a
// row, such as a paid invoice or a cancelled quote, cannot be changed.
struct StatusChange {
  std::string_view type;
  std::string_view from;
  std::array<std::string_view, 4> to;  // unused places are empty
};

// The rows of the state table marked "status change".
constexpr StatusChange STATUS_CHANGES[] = {
    {"quote", "draft", {"sent", "accepted", "rejected", "cancelled"}},
    {"quote", "sent", {"accepted", "rejected", "cancelled"}},
    {"quote", "accepted", {"cancelled"}},
    {"quote", "rejected", {"cancelled"}},
    {"invoice", "draft", {"issued", "cancelled"}},
    {"invoice", "issued", {"cancelled"}},
};

}  // namespace

bool statusChangeAllowed(std::string_view type, std::string_view from, std::string_view to) {
  for (const auto& change : STATUS_CHANGES) {
    if (change.type == type && change.from == from) {
      // The empty places in the row would match an empty request, so that is refused first.
      return !to.empty() && std::find(change.to.begin(), change.to.end(), to) != change.to.end();
    }
  }
  return false;
}

void setDocumentStatus(const store::DomainContext& ctx, std::string_view documentId, std::string_view status) {
  access::requirePermission(ctx, "documents");
  ctx.db.tx([&] {
    const auto document = getDocument(ctx, documentId);
    if (!statusChangeAllowed(document.type, document.status, status)) throw store::PosError("هذا التغيير غير مسموح.");
    storeStatus(ctx, document, status);
  });
}

void storeStatus(const store::DomainContext& ctx, const Document& document, std::string_view status) {
  ctx.db.run("UPDATE documents SET status = ?, updated_at = ? WHERE id = ?",
             store::Params::array({status, store::ctxNow(ctx), document.id}));
  // The document was read before the update, so document.status still holds the old state.
  store::appendJournal(ctx, "document_status", document.id, {{"from", document.status}, {"to", status}});
}

}  // namespace qasirola::documents
