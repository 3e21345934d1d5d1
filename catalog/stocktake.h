#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/context.h"

namespace qasirola::catalog {

struct StocktakeCount {
  std::string productId;
  std::optional<std::string> variantId;
  std::optional<std::int64_t> counted;  // none when what was typed is not a whole number
};

// Requires `stock`. Each counted item is corrected by the difference between its count and its
// quantity at this moment (so sales made while counting stay counted), all under one stocktake id
// and one `stocktake` journal entry. Returns the number of items corrected.
std::int64_t commitStocktake(const store::DomainContext& ctx, const std::vector<StocktakeCount>& counts,
                             const std::optional<std::string>& note);

}  // namespace qasirola::catalog
