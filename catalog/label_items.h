#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/context.h"
#include "store/database.h"

namespace qasirola::catalog {

struct LabelRequest {
  std::string productId;
  std::optional<std::string> variantId;
};

inline constexpr std::size_t LABEL_ITEMS_MAX = 500;

// What a barcode label of each requested product or variant shows: `productId`, `variantId`,
// `name` (the product's, then " · " and the variant's), `price` (with the variant's supplement),
// `barcode` and `qty` (null when not tracked). An item without a barcode is given a generated
// in-store EAN-13 first, which needs `products`; all are written in one transaction. Archived or
// unknown items are refused.
std::vector<store::Row> labelItems(const store::DomainContext& ctx, const std::vector<LabelRequest>& requests);

}  // namespace qasirola::catalog
