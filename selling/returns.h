#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/context.h"

namespace qasirola::selling {

struct ReturnLineRequest {
  std::string saleLineId;
  double qty = 0;  // units to return now; 0 (or less) leaves the line out
};

struct ReturnRequest {
  std::string saleId;
  std::vector<ReturnLineRequest> lines{};
  std::string method;  // "cash" from the open session's drawer, "card", "transfer", or "credit"
  bool restock = true;
  std::optional<std::string> reason = std::nullopt;
};

struct PostedReturn {
  std::string id;
  std::int64_t number = 0;
  std::int64_t total = 0;
};

// The right to refund: `refund`, or a cashier while `cashier_can_refund` is "1".
void requireRefundRight(const store::DomainContext& ctx);

// Takes back units of a counter sale's lines and refunds their share of what was paid, so that
// successive partial returns of a line add up to its total exactly. Requires `refund`, or a cashier
// while `cashier_can_refund` is "1". Website orders are returned through the platform only.
PostedReturn postReturn(const store::DomainContext& ctx, const ReturnRequest& request);

// Whether the actor may refund alone: `refund` (theirs or a non-cashier approver's), or a cashier
// while `cashier_can_refund` is "1". Without it a manager's PIN is asked.
bool mayRefund(const store::DomainContext& ctx);

// The refund of `qty` more units of a line of `lineQty` units totalling `lineTotal`, of which
// `returnedQty` went back already: round(total × (returned + qty) / lineQty) − round(total × returned / lineQty).
std::int64_t refundShare(std::int64_t lineTotal, std::int64_t lineQty, std::int64_t returnedQty, std::int64_t qty);

}  // namespace qasirola::selling
