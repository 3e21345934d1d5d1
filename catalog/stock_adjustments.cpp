#include "catalog/stock_adjustments.h"

#include <stdexcept>

#include "access/permissions.h"
#include "catalog/stock_ledger.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/pos_error.h"

namespace qasirola::catalog {

void adjustStock(const store::DomainContext& ctx, const StockAdjustment& adjustment) {
  access::requirePermission(ctx, "stock");
  if (!adjustment.delta || *adjustment.delta == 0) throw store::PosError("أدخل كمية صحيحة غير الصفر.");
  if (adjustment.reason != "adjustment" && adjustment.reason != "damage") {
    throw std::invalid_argument("an adjustment's reason is adjustment or damage");
  }
  auto& db = ctx.db;
  db.tx([&] {
    const store::Value cost =
        db.value("SELECT cost FROM products WHERE id = ?", store::Params::array({adjustment.productId}));
    const auto movementId = applyMovement(ctx, {.productId = adjustment.productId,
                                                .variantId = adjustment.variantId,
                                                .delta = *adjustment.delta,
                                                .kind = adjustment.reason,
                                                .unitCost = cost.is_number_integer() ? cost.get<std::int64_t>() : 0,
                                                .note = adjustment.note});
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
