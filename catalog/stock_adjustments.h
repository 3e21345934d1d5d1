#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/context.h"

namespace qasirola::catalog {

struct StockAdjustment {
  std::string productId;
  std::optional<std::string> variantId;
  std::optional<std::int64_t> delta;  // none when what was typed is not a whole number
  std::string reason;                 // "adjustment" or "damage"
  std::optional<std::string> note;
};

// Requires `stock`. Moves the named item by `delta` at the product's current cost and journals
// `stock_adjust`; refuses a product or variant that does not track stock.
void adjustStock(const store::DomainContext& ctx, const StockAdjustment& adjustment);

}  // namespace qasirola::catalog
