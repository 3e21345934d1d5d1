#include "selling/return_pricing.h"

#include <cmath>
#include <map>

#include "store/database.h"
#include "store/pos_error.h"

namespace qasirola::selling {

using store::Params;
using store::PosError;

PricedReturn priceReturn(const store::DomainContext& ctx, const ReturnRequest& request) {
  auto& db = ctx.db;
  if (!db.get("SELECT 1 FROM sales WHERE id = ?", Params::array({request.saleId}))) {
    throw PosError("الفاتورة غير موجودة.");
  }
  PricedReturn priced;
  // postReturn raises returned_qty line by line, so a line named twice is priced after its first share.
  std::map<std::string, std::int64_t> takenHere;
  for (const auto& wanted : request.lines) {
    if (!(wanted.qty > 0)) continue;
    const auto saleLine = db.get("SELECT qty, total, returned_qty FROM sale_lines WHERE id = ? AND sale_id = ?",
                                 Params::array({wanted.saleLineId, request.saleId}));
    if (!saleLine) throw PosError("سطر غير موجود في هذه الفاتورة.");
    const auto lineQty = (*saleLine)["qty"].get<std::int64_t>();
    const auto already = (*saleLine)["returned_qty"].get<std::int64_t>() + takenHere[wanted.saleLineId];
    if (std::floor(wanted.qty) != wanted.qty || wanted.qty + static_cast<double>(already) > static_cast<double>(lineQty)) {
      throw PosError("الكمية المرجعة أكبر من المباعة.");
    }
    const auto units = static_cast<std::int64_t>(wanted.qty);
    const auto amount = refundShare((*saleLine)["total"].get<std::int64_t>(), lineQty, already, units);
    takenHere[wanted.saleLineId] += units;
    priced.total += amount;
    priced.lines.push_back({wanted.saleLineId, units, amount});
  }
  return priced;
}

}  // namespace qasirola::selling
