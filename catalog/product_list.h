#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace qasirola::catalog {

struct ProductFilter {
  bool includeInactive = false;
  std::optional<std::string> id;
  std::optional<std::string> categoryId;
  bool favorites = false;
  // Name or SKU contains it (Latin letters without regard to case), or the barcode of the product
  // or of any of its variants, archived ones included, equals it.
  std::optional<std::string> search;
  bool lowStock = false;
  bool trackedOnly = false;
  std::string sort;  // "recent", "old"; anything else: favourites first, then by name
  std::int64_t limit = 2000;  // clamped to 1..5000
};

// Product rows with `qty` (null when not tracked), `remote_reserved`, `category_name`,
// `category_color` and `variant_count` (active variants).
std::vector<store::Row> listProducts(store::Database& db, const ProductFilter& filter);

}  // namespace qasirola::catalog
