/*
 * Answers read-only questions about stock: movement history, one product's full card, last
 * purchase cost, total stock value and the low-stock list. Stock rows and movements are tied to
 * products by text keys, "p:" plus a product id or "v:" plus a variant id, so queries build or
 * match those keys rather than join on ids. Most results are rows handed back as the SQL shapes
 * them; the stock card assembles several such results, and the stock value is joined and summed in
 * memory.
 */
#include "catalog/stock_queries.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "catalog/stock_ledger.h"

namespace qasirola::catalog {
namespace {

using store::Params;
using store::Row;
using store::Value;

// The limit is a parameter so that the card's list and the single-line cost lookup share one
// ordering and agree on which line is newest; number and rowid settle equal dates. The left joins
// keep lines that have no matching supplier or variant.
constexpr std::string_view PURCHASE_LINES_SQL =
    "SELECT pl.purchase_id, pu.number, pu.created_at, su.name AS supplier_name, v.name AS variant_name, pl.qty, "
    "pl.unit_cost, pl.total FROM purchase_lines pl JOIN purchases pu ON pu.id = pl.purchase_id "
    "LEFT JOIN suppliers su ON su.id = pu.supplier_id LEFT JOIN variants v ON v.id = pl.variant_id "
    "WHERE pl.product_id = ? ORDER BY pu.created_at DESC, pu.number DESC, pl.rowid LIMIT ?";

// Null, text and fractional values all read as 0.
std::int64_t integer(const Value& v) { return v.is_number_integer() ? v.get<std::int64_t>() : 0; }

Value stockItems(store::Database& db, std::string_view productId) {
  Value items = Value::array();
  const auto own = db.get("SELECT qty, remote_reserved FROM stock_items WHERE item_key = ?",
                          Params::array({stockItemKey(productId, std::nullopt)}));
  // The product's own entry is pushed first even when it has no stock row, because stockCard
  // starts its running balance from items[0].
  items.push_back({{"item_key", stockItemKey(productId, std::nullopt)},
                   {"variant_id", nullptr},
                   {"label", "المنتج"},
                   {"qty", own ? integer((*own)["qty"]) : 0},
                   {"remote_reserved", own ? integer((*own)["remote_reserved"]) : 0}});
  for (auto& row : db.all("SELECT 'v:' || v.id AS item_key, v.id AS variant_id, v.name AS label, "
                          "coalesce(s.qty, 0) AS qty, coalesce(s.remote_reserved, 0) AS remote_reserved "
                          "FROM variants v LEFT JOIN stock_items s ON s.item_key = 'v:' || v.id "
                          "WHERE v.product_id = ? AND v.active = 1 "
                          "ORDER BY CASE v.kind WHEN 'color' THEN 0 ELSE 1 END, v.name",
                          Params::array({productId}))) {
    items.push_back(std::move(row));
  }
  return items;
}

}  // namespace

std::vector<Row> listMovements(store::Database& db, const MovementFilter& filter) {
  // The constant condition lets each optional filter append its own AND clause.
  std::string sql =
      "SELECT m.*, p.name AS product_name, v.name AS variant_name, u.name AS user_name FROM stock_movements m "
      "LEFT JOIN products p ON p.id = m.product_id LEFT JOIN variants v ON v.id = m.variant_id "
      "LEFT JOIN users u ON u.id = m.user_id WHERE 1";
  // Parameters are bound by name because :product_id occurs twice in the clause below.
  Params params = Params::object();
  if (filter.productId) {
    // Through the item keys, which are indexed.
    sql += " AND (m.item_key = 'p:' || :product_id OR m.item_key IN "
           "(SELECT 'v:' || id FROM variants WHERE product_id = :product_id))";
    params["product_id"] = *filter.productId;
  }
  if (filter.kind) {
    sql += " AND m.kind = :kind";
    params["kind"] = *filter.kind;
  }
  sql += " ORDER BY m.created_at DESC, m.rowid DESC LIMIT :limit";
  params["limit"] = std::clamp<std::int64_t>(filter.limit, 1, 2000);
  return db.all(sql, params);
}

std::optional<Row> stockCard(store::Database& db, std::string_view productId, std::int64_t limit) {
  const auto product = db.get("SELECT id, name, origin, price, cost, track_stock, barcode FROM products WHERE id = ?",
                              Params::array({productId}));
  if (!product) return std::nullopt;
  const std::string itemKey = stockItemKey(productId, std::nullopt);
  Row card = {{"product", *product}, {"items", stockItems(db, productId)}};

  auto movements = db.all(
      "SELECT * FROM stock_movements WHERE item_key = ? ORDER BY created_at DESC, rowid DESC LIMIT ?",
      Params::array({itemKey, std::clamp<std::int64_t>(limit, 1, 5000)}));
  // Walking back from today's quantity gives the balance after each movement; a platform product's
  // quantity also moves with website orders, which leave no movement here.
  const bool local = (*product)["origin"] == "local";
  // This relies on the newest-first order of the query. With a quantity of 7 and deltas -3 then
  // +10, the rows get 7 and 10. The limit drops only the oldest rows, so the balances shown do not
  // depend on it.
  std::int64_t balance = integer(card["items"][0]["qty"]);
  for (auto& m : movements) {
    if (local) {
      m["balance_after"] = balance;
      balance -= integer(m["delta"]);
    } else {
      m["balance_after"] = nullptr;
    }
  }
  card["movements"] = std::move(movements);

  // Matched by product id, so variants' lines are included, unlike the movements and totals, which
  // cover the product's own item key.
  auto purchases = db.all(PURCHASE_LINES_SQL, Params::array({productId, 200}));
  // Must be read before the list is moved into the card on the next line.
  card["lastPurchaseCost"] = purchases.empty() ? Value(nullptr) : purchases.front()["unit_cost"];
  card["purchases"] = std::move(purchases);

  // An aggregate without GROUP BY yields one row even when nothing matches, so the result can be
  // dereferenced; coalesce turns the empty sums into 0. Sale deltas are negated to give a sold
  // quantity. The sums span all of the item's movements, not just the limited list.
  card["totals"] = *db.get(
      "SELECT coalesce(sum(CASE WHEN kind = 'purchase' THEN delta END), 0) AS purchasedQty, "
      "coalesce(-sum(CASE WHEN kind = 'sale' THEN delta END), 0) AS soldQty, "
      "coalesce(sum(CASE WHEN kind = 'return' THEN delta END), 0) AS returnedQty, "
      "coalesce(sum(CASE WHEN kind IN ('adjustment', 'damage', 'stocktake') THEN delta END), 0) AS adjustedQty "
      "FROM stock_movements WHERE item_key = ?",
      Params::array({itemKey}));
  return card;
}

std::optional<std::int64_t> lastPurchaseCost(store::Database& db, std::string_view productId) {
  const auto line = db.get(PURCHASE_LINES_SQL, Params::array({productId, 1}));
  if (!line) return std::nullopt;
  return integer((*line)["unit_cost"]);
}

StockValue stockValue(store::Database& db) {
  // Two plain reads joined here: a catalogue of tens of thousands of products would otherwise look
  // up each product's stock row in the index, then in the table.
  std::unordered_map<std::string, std::int64_t> qtyByKey;
  db.each("SELECT item_key, qty FROM stock_items", nullptr, [&](const store::Database::Columns& row) {
    const std::string_view key = row.view(0);
    // Variant quantities are left out of the valuation.
    if (key.starts_with("p:")) qtyByKey.emplace(key, row.integer(1));
  });
  StockValue value;
  std::string key = "p:";
  // The builtin reports overflow instead of wrapping, and the exception abandons the whole
  // valuation rather than returning a wrong sum.
  const auto add = [](std::int64_t& sum, std::int64_t more) {
    if (__builtin_add_overflow(sum, more, &sum)) throw std::overflow_error("integer overflow");
  };
  const auto times = [](std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) throw std::overflow_error("integer overflow");
    return product;
  };
  db.each("SELECT id, cost, price FROM products WHERE active = 1 AND track_stock = 1", nullptr,
          [&](const store::Database::Columns& row) {
            // Cuts the shared buffer back to "p:" so that one string serves every product.
            key.resize(2);
            key.append(row.view(0));
            const auto found = qtyByKey.find(key);
            if (found == qtyByKey.end()) return;
            // A quantity of -4 at cost 500 still adds 1 to items but nothing to units or values; a
            // product without a stock row was skipped above and is not counted at all.
            const std::int64_t units = std::max<std::int64_t>(found->second, 0);
            ++value.items;
            add(value.units, units);
            add(value.costValue, times(units, row.integer(1)));
            add(value.retailValue, times(units, row.integer(2)));
          });
  return value;
}

std::vector<Row> lowStockList(store::Database& db) {
  // A missing stock row counts as quantity 0, so such a product is listed even when its threshold
  // is 0.
  return db.all(
      "SELECT p.id, p.name, coalesce(s.qty, 0) AS qty, p.low_stock FROM products p "
      "LEFT JOIN stock_items s ON s.item_key = 'p:' || p.id "
      "WHERE p.active = 1 AND p.track_stock = 1 AND coalesce(s.qty, 0) <= p.low_stock "
      "ORDER BY qty, p.name LIMIT 100");
}

}  // namespace qasirola::catalog
