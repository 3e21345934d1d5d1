#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.h"

namespace qasirola::catalog {

struct MovementFilter {
  std::optional<std::string> productId;  // its own item and its variants' items
  std::optional<std::string> kind;
  std::int64_t limit = 300;  // clamped to 1..2000
};

// Movements newest first, with `product_name`, `variant_name` and `user_name`.
std::vector<store::Row> listMovements(store::Database& db, const MovementFilter& filter);

// A product's stock on one page: `product`, `items` (its own, then colours, then sizes), the
// newest `limit` movements of its own item (clamped to 1..5000) with `balance_after` (null for
// platform products, whose quantity also moves with website orders), `purchases`,
// `lastPurchaseCost` and `totals`. Nothing when the product does not exist.
std::optional<store::Row> stockCard(store::Database& db, std::string_view productId, std::int64_t limit = 500);

// The unit cost of the product's newest purchase line.
std::optional<std::int64_t> lastPurchaseCost(store::Database& db, std::string_view productId);

struct StockValue {
  std::int64_t items = 0;
  std::int64_t units = 0;  // negative quantities count as 0
  std::int64_t costValue = 0;
  std::int64_t retailValue = 0;
};
StockValue stockValue(store::Database& db);

// Up to 100 active tracked products at or below their threshold, lowest quantity first: id, name,
// qty, low_stock.
std::vector<store::Row> lowStockList(store::Database& db);

}  // namespace qasirola::catalog
