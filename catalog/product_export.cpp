/*
 * Turns the active products and their active variants into rows of text cells. It reads all the
 * variants in one query and groups them by product id, then walks the products in name order and
 * puts each product's row directly before the rows of its variants. Stock comes from stock_items,
 * keyed by 'p:' or 'v:' plus the id, and nothing is written.
 */
#include "catalog/product_export.h"

#include <string>
#include <unordered_map>

#include "access/permissions.h"
#include "catalog/money.h"
#include "store/text.h"

namespace qasirola::catalog {
namespace {


std::string amount(const store::Value& centimes) { return amountInputText(store::integerOrZero(centimes)); }

// A null quantity means that stock is not tracked and gives an empty cell; a tracked item with
// none left gives "0".
std::string quantity(const store::Value& qty) { return qty.is_number() ? std::to_string(qty.get<std::int64_t>()) : ""; }

}  // namespace

std::vector<store::Row> exportProducts(const store::DomainContext& ctx) {
  access::requirePermission(ctx, "products");
  auto& db = ctx.db;
  std::unordered_map<std::string, std::vector<store::Row>> variantsOf;
  for (auto& v : db.all("SELECT v.product_id, v.kind, v.name, v.price_delta, v.barcode, "
                        "CASE WHEN v.track_stock = 1 THEN coalesce(s.qty, 0) END AS qty FROM variants v "
                        "JOIN products p ON p.id = v.product_id AND p.active = 1 "
                        "LEFT JOIN stock_items s ON s.item_key = 'v:' || v.id WHERE v.active = 1 "
                        "ORDER BY CASE v.kind WHEN 'color' THEN 0 ELSE 1 END, v.name")) {
    // The id is copied out as the map key before the row is moved, and push_back keeps the query's
    // order within each product.
    variantsOf[v["product_id"].get<std::string>()].push_back(std::move(v));
  }
  std::vector<store::Row> out;
  // The test on c.active sits in the join, not in WHERE, so a product whose category is archived
  // is still exported, with a blank category.
  for (const auto& p : db.all("SELECT p.id, p.name, c.name AS category, p.barcode, p.sku, p.price, p.cost, p.tax_rate, "
                              "CASE WHEN p.track_stock = 1 THEN coalesce(s.qty, 0) END AS qty, p.low_stock, p.unit "
                              "FROM products p LEFT JOIN categories c ON c.id = p.category_id AND c.active = 1 "
                              "LEFT JOIN stock_items s ON s.item_key = 'p:' || p.id WHERE p.active = 1 "
                              "ORDER BY lower(p.name), p.rowid")) {
    const std::string name = p["name"];
    out.push_back({{"name", name},
                   {"category", store::textOrEmpty(p["category"])},
                   {"barcode", store::textOrEmpty(p["barcode"])},
                   {"sku", store::textOrEmpty(p["sku"])},
                   {"price", amount(p["price"])},
                   {"cost", amount(p["cost"])},
                   {"taxRate", store::percentText(store::integerOrZero(p["tax_rate"]))},
                   {"quantity", quantity(p["qty"])},
                   {"lowStock", quantity(p["low_stock"])},
                   {"unit", store::textOrEmpty(p["unit"])}});
    const auto variants = variantsOf.find(p["id"].get<std::string>());
    if (variants == variantsOf.end()) continue;
    for (const auto& v : variants->second) {
      const std::int64_t delta = store::integerOrZero(v["price_delta"]);
      // The product's name is repeated because the import links a variant to its product by name.
      // The product row has to come first: after a variant row of the same name, the import would
      // refuse it as a duplicate.
      out.push_back({{"name", name},
                     {"variantKind", v["kind"] == "color" ? "لون" : "مقاس"},
                     {"variantName", store::textOrEmpty(v["name"])},
                     {"priceDelta", delta == 0 ? std::string() : amountInputText(delta)},
                     {"barcode", store::textOrEmpty(v["barcode"])},
                     {"quantity", quantity(v["qty"])}});
    }
  }
  return out;
}

}  // namespace qasirola::catalog
