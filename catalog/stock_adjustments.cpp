/*
 * Records a manual stock correction as one ledger movement plus one journal entry. The checks on
 * permission, quantity, reason and note come first, so a request they refuse opens no transaction.
 * Inside the transaction the product's cost is read, applyMovement writes the movement and shifts
 * the quantity, and the movement's id is what the journal entry refers to.
 */
#include "catalog/stock_adjustments.h"

#include <string>

#include "access/permissions.h"
#include "catalog/amounts.h"
#include "catalog/stock_ledger.h"
#include "catalog/text_limits.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/pos_error.h"

namespace qasirola::catalog {

void adjustStock(const store::DomainContext& ctx, const StockAdjustment& adjustment) {
  access::requirePermission(ctx, "stock");
  constexpr std::string_view BAD_DELTA = "أدخل كمية صحيحة غير الصفر.";
  // Zero lies inside the range passed below, so it needs its own test; without it applyMovement
  // would return no id and the user would be told that the product does not track stock.
  if (!adjustment.delta || *adjustment.delta == 0) throw store::PosError(std::string(BAD_DELTA));
  requireWhole(*adjustment.delta, -STOCK_QTY_MAX, STOCK_QTY_MAX, BAD_DELTA);
  if (adjustment.reason != "adjustment" && adjustment.reason != "damage") {
    throw store::PosError("سبب تعديل المخزون غير معروف.");
  }
  if (adjustment.note) requireLength(*adjustment.note, NOTE_MAX_CHARS, NOTE_TOO_LONG);
  auto& db = ctx.db;
  db.tx([&] {
    // A variant's movement also takes the product's cost; without an integer cost it is recorded
    // at 0.
    const store::Value cost =
        db.value("SELECT cost FROM products WHERE id = ?", store::Params::array({adjustment.productId}));
    const auto movementId = applyMovement(ctx, {.productId = adjustment.productId,
                                                .variantId = adjustment.variantId,
                                                .delta = *adjustment.delta,
                                                .kind = adjustment.reason,
                                                .unitCost = cost.is_number_integer() ? cost.get<std::int64_t>() : 0,
                                                .note = adjustment.note});
    // The delta cannot be 0 here, so an empty result means untracked stock.
    if (!movementId) throw store::PosError("هذا المنتج لا يتتبع المخزون.");
    auto optional = [](const std::optional<std::string>& s) { return s ? store::Value(*s) : store::Value(nullptr); };
    store::appendJournal(ctx, "stock_adjust", *movementId,
                         {{"productId", adjustment.productId},
                          {"variantId", optional(adjustment.variantId)},
                          {"delta", *adjustment.delta},
                          {"reason", adjustment.reason},
                          {"note", optional(adjustment.note)}});
  });
}

}  // namespace qasirola::catalog
