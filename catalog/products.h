#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/context.h"
#include "store/database.h"

namespace qasirola::catalog {

struct ProductInput {
  std::optional<std::string> id;  // none for a new product
  std::string name;
  std::optional<std::string> sku;
  std::optional<std::string> barcode;
  std::optional<std::string> categoryId;  // none = uncategorised
  std::optional<std::int64_t> price;      // none when what was entered is not a whole number
  // Each left out keeps the stored value (a new product takes the default).
  std::optional<std::int64_t> cost;
  std::optional<std::int64_t> taxRate;
  std::optional<bool> trackStock;
  std::optional<std::string> unit;
  std::optional<std::optional<std::string>> image;  // an inner none clears the picture
  std::optional<bool> favorite;
  std::optional<std::int64_t> lowStock;
  std::optional<bool> sellable;
  // New products only; truncated to whole units, nothing recorded when 0. Numbers that are not
  // whole where they must be arrive as UNREADABLE_NUMBER (catalog/amounts.h) and are refused.
  std::optional<double> openingQty;
};

// Requires `products`; returns the product id. Product changes are not journalled.
std::string saveProduct(const store::DomainContext& ctx, const ProductInput& input);
// Requires `products`. Archived products stay in history and reports.
void archiveProduct(const store::DomainContext& ctx, std::string_view productId);
void toggleFavorite(const store::DomainContext& ctx, std::string_view productId);
std::optional<store::Row> getProduct(store::Database& db, std::string_view productId);

inline constexpr std::string_view BARCODE_TAKEN = "هذا الباركود مستعمل لمنتج آخر.";

// Refuses a barcode (none passes) that an active product other than `productId`, or any active
// variant, already carries.
void requireFreeBarcode(store::Database& db, const store::Value& barcode, const std::optional<std::string>& productId);

// Whole units of an opening quantity typed by a user (toward zero; 0 when absent); refused when
// it is not a finite number within the stock range.
std::int64_t openingUnits(std::optional<double> qty);

}  // namespace qasirola::catalog
