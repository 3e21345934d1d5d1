#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "selling/returns.h"
#include "store/context.h"

namespace qasirola::selling {

struct PricedReturnLine {
  std::string saleLineId;
  std::int64_t qty = 0;
  std::int64_t amount = 0;
};

struct PricedReturn {
  std::int64_t total = 0;
  std::vector<PricedReturnLine> lines{};  // the lines with a quantity above 0, in request order
};

// What postReturn would refund for `request`, without writing anything, so the return dialog can
// show the amount before it is confirmed. The lines are checked as postReturn checks them; a
// request without any quantity prices at 0.
PricedReturn priceReturn(const store::DomainContext& ctx, const ReturnRequest& request);

}  // namespace qasirola::selling
