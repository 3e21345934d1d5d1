/*
 * Turns a list of physical counts into ledger corrections under one shared id. Each count is
 * compared with the quantity read at that moment, and the difference goes through applyMovement,
 * so the ledger's own rules on tracking and unknown items apply. All corrections and the closing
 * journal entry run in one transaction.
 */
#include "catalog/stocktake.h"

#include "access/permissions.h"
#include "catalog/amounts.h"
#include "catalog/stock_ledger.h"
#include "catalog/text_limits.h"
#include "store/clock.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/pos_error.h"

namespace qasirola::catalog {
namespace {

store::Value optionalValue(const std::optional<std::string>& text) {
  return text ? store::Value(*text) : store::Value(nullptr);
}

}  // namespace

std::int64_t commitStocktake(const store::DomainContext& ctx, const std::vector<StocktakeCount>& counts,
                             const std::optional<std::string>& note) {
  access::requirePermission(ctx, "stock");
  if (note) requireLength(*note, NOTE_MAX_CHARS, NOTE_TOO_LONG);
  auto& db = ctx.db;
  return db.tx([&] {
    const std::string stocktakeId = store::newId();
    std::int64_t changed = 0;
    store::Value received = store::Value::array();
    for (const auto& count : counts) {
      // Checked before the value is dereferenced; 0 is a valid count and means the shelf is empty.
      if (!count.counted || *count.counted < 0 || *count.counted > STOCK_QTY_MAX) {
        throw store::PosError("الكمية المعدودة غير صالحة.");
      }
      // Collected before the zero-difference skip, so the journal also shows items whose count
      // matched.
      received.push_back(
          {{"productId", count.productId}, {"variantId", optionalValue(count.variantId)}, {"counted", *count.counted}});
      const std::optional<std::string_view> variantId =
          count.variantId ? std::optional<std::string_view>(*count.variantId) : std::nullopt;
      // With 12 in stock and 9 counted the correction is -3. If the same item appears again with
      // 10, it is compared with the corrected 9 and moves by +1, so the last count wins and both
      // are reported as corrections.
      const std::int64_t correction = *count.counted - stockQty(db, count.productId, variantId);
      if (correction == 0) continue;
      // An item that does not track stock has nothing to correct and is not reported as corrected.
      const auto moved = applyMovement(ctx, {.productId = count.productId,
                                             .variantId = count.variantId,
                                             .delta = correction,
                                             .kind = "stocktake",
                                             .refType = "stocktake",
                                             .refId = stocktakeId,
                                             .note = note});
      if (moved) ++changed;
    }
    // Written even when nothing needed correcting.
    store::appendJournal(ctx, "stocktake", stocktakeId, {{"counts", received}, {"note", optionalValue(note)}});
    return changed;
  });
}

}  // namespace qasirola::catalog
