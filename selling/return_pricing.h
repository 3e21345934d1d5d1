#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "selling/returns.h"
#include "store/context.h"
#include "store/database.h"

namespace qasirola::selling {

struct PricedReturnLine {
  std::string saleLineId;
  std::int64_t qty = 0;
  std::int64_t amount = 0;
  store::Row saleLine{};  // as stored before this return, for posting it
};

struct PricedReturn {
  std::int64_t total = 0;
  std::vector<PricedReturnLine> lines{};  // the lines with a quantity above 0, in request order
};

// What `request` refunds, line by line, without writing anything: postReturn posts exactly this,
// and the return dialog shows it before the return is confirmed. A line named twice is priced after
// its first share; a request without any quantity prices at 0.
PricedReturn priceReturn(const store::DomainContext& ctx, const ReturnRequest& request);

}  // namespace qasirola::selling
