/*
 * Prices a return against the stored sale. Each requested quantity is checked against what its
 * sale line still has left, and refundShare turns it into an amount. A line that fails a check
 * throws, so the caller gets a full result or none.
 */
#include "selling/return_pricing.h"

#include <map>

#include "catalog/amounts.h"
#include "store/pos_error.h"

namespace qasirola::selling {

using store::Params;
using store::PosError;

constexpr std::string_view TOO_MANY = "الكمية المرجعة أكبر من المباعة.";

PricedReturn priceReturn(const store::DomainContext& ctx, const ReturnRequest& request) {
  auto& db = ctx.db;
  if (!db.get("SELECT 1 FROM sales WHERE id = ?", Params::array({request.saleId}))) {
    throw PosError("الفاتورة غير موجودة.");
  }
  PricedReturn priced;
  std::map<std::string, std::int64_t> takenHere;
  for (const auto& wanted : request.lines) {
    // Written as a negation so that a NaN, which fails every comparison, would be skipped like
    // zero.
    if (!(wanted.qty > 0)) continue;
    auto saleLine = db.get(
        "SELECT product_id, color_id, size_id, qty, unit_cost, total, returned_qty FROM sale_lines "
        "WHERE id = ? AND sale_id = ?",
        Params::array({wanted.saleLineId, request.saleId}));
    if (!saleLine) throw PosError("سطر غير موجود في هذه الفاتورة.");
    const auto lineQty = (*saleLine)["qty"].get<std::int64_t>();
    // For 5 units sold and 1 returned, a line named twice with 2 units first sees 1 already taken,
    // then 3, leaving at most 2.
    const auto already = (*saleLine)["returned_qty"].get<std::int64_t>() + takenHere[wanted.saleLineId];
    const auto units = catalog::requireWhole(wanted.qty, 1, lineQty - already, TOO_MANY);
    const auto amount = refundShare((*saleLine)["total"].get<std::int64_t>(), lineQty, already, units);
    takenHere[wanted.saleLineId] += units;
    priced.total = catalog::addMoney(priced.total, amount, TOO_MANY);
    priced.lines.push_back({wanted.saleLineId, units, amount, std::move(*saleLine)});
  }
  return priced;
}

}  // namespace qasirola::selling
