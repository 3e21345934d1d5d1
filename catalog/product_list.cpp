#include "catalog/product_list.h"

#include <algorithm>

#include "store/text.h"

namespace qasirola::catalog {
namespace {

// A LIKE pattern for "contains the text": LIKE folds the case of ASCII letters only, and the text's
// own % and _ are escaped so that they match themselves.
std::string containsPattern(std::string_view text) {
  std::string pattern = "%";
  for (const char ch : text) {
    if (ch == '%' || ch == '_' || ch == '\\') pattern.push_back('\\');
    pattern.push_back(ch);
  }
  pattern.push_back('%');
  return pattern;
}

}  // namespace

std::vector<store::Row> listProducts(store::Database& db, const ProductFilter& filter) {
  // The statement is put together from fixed pieces only; every value is a parameter. Each
  // combination of filters is one cached statement.
  std::string sql =
      "SELECT p.*, CASE WHEN p.track_stock = 1 THEN coalesce(s.qty, 0) END AS qty, "
      "coalesce(s.remote_reserved, 0) AS remote_reserved, c.name AS category_name, c.color AS category_color, "
      "(SELECT count(*) FROM variants v WHERE v.product_id = p.id AND v.active = 1) AS variant_count "
      "FROM products p LEFT JOIN stock_items s ON s.item_key = 'p:' || p.id "
      "LEFT JOIN categories c ON c.id = p.category_id WHERE 1";
  store::Params params = store::Params::object();
  if (!filter.includeInactive) sql += " AND p.active = 1";
  if (filter.id) {
    sql += " AND p.id = :id";
    params["id"] = *filter.id;
  }
  if (filter.categoryId) {
    sql += " AND p.category_id = :category_id";
    params["category_id"] = *filter.categoryId;
  }
  if (filter.favorites) sql += " AND p.favorite = 1";
  if (filter.trackedOnly) sql += " AND p.track_stock = 1";
  const std::string search = filter.search ? std::string(store::trimText(*filter.search)) : std::string();
  if (!search.empty()) {
    sql +=
        " AND (p.name LIKE :pattern ESCAPE '\\' OR p.sku LIKE :pattern ESCAPE '\\' "
        "OR p.barcode = :search OR p.id IN (SELECT product_id FROM variants WHERE barcode = :search))";
    params["search"] = search;
    params["pattern"] = containsPattern(search);
  }
  if (filter.lowStock) sql += " AND p.track_stock = 1 AND coalesce(s.qty, 0) <= p.low_stock";
  if (filter.sort == "recent") {
    sql += " ORDER BY p.created_at DESC, p.rowid DESC";
  } else if (filter.sort == "old") {
    sql += " ORDER BY p.created_at, p.rowid";
  } else {
    sql += " ORDER BY p.favorite DESC, p.name COLLATE NOCASE, p.rowid";
  }
  sql += " LIMIT :limit";
  params["limit"] = std::clamp<std::int64_t>(filter.limit, 1, 5000);
  return db.all(sql, params);
}

}  // namespace qasirola::catalog
