#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/context.h"
#include "store/database.h"

namespace qasirola::catalog {

struct VariantInput {
  std::optional<std::string> id;  // none for a new variant
  std::string productId;
  std::string kind;  // "color" or "size"; never changes once saved
  std::string name;
  std::optional<std::int64_t> priceDelta;  // default 0
  std::optional<std::string> barcode;
  std::optional<bool> trackStock;  // default on
  std::optional<double> openingQty;  // new variants only
};

// The product's active variants, colours before sizes, then by name, each with `qty` (null when
// the variant does not track stock).
std::vector<store::Row> listVariants(store::Database& db, std::string_view productId);
// Requires `products`; returns the variant id. A variant's barcode is not checked against others.
std::string saveVariant(const store::DomainContext& ctx, const VariantInput& input);
// Requires `products`.
void archiveVariant(const store::DomainContext& ctx, std::string_view variantId);

}  // namespace qasirola::catalog
