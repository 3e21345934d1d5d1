/*
 * Loads a row for each requested label and fills in missing barcodes. All rows are read before
 * anything is written, so an unknown or archived item throws while the database is still
 * untouched. The permission check and the transaction come into play only when some row lacks a
 * barcode. Each new code goes both to the database and into the returned row.
 */
#include "catalog/label_items.h"

#include <algorithm>
#include <chrono>

#include "access/permissions.h"
#include "catalog/ean13.h"
#include "store/clock.h"
#include "store/pos_error.h"

namespace qasirola::catalog {

using store::Params;
using store::Row;

namespace {

// The stock join is a left join: a tracked product without a stock row shows 0, while an untracked
// one falls through the CASE and gives null.
Row productItem(store::Database& db, const std::string& productId) {
  auto row = db.get(
      "SELECT p.id AS productId, NULL AS variantId, p.name, p.price, p.barcode, "
      "CASE WHEN p.track_stock = 1 THEN coalesce(s.qty, 0) END AS qty "
      "FROM products p LEFT JOIN stock_items s ON s.item_key = 'p:' || p.id "
      "WHERE p.id = ? AND p.active = 1",
      Params::array({productId}));
  if (!row) throw store::PosError("المنتج غير موجود.");
  return *row;
}

// Both ids must match, so a variant requested under another product is refused, as is an active
// variant of an archived product.
Row variantItem(store::Database& db, const std::string& productId, const std::string& variantId) {
  auto row = db.get(
      "SELECT p.id AS productId, v.id AS variantId, p.name || ' · ' || v.name AS name, "
      "p.price + v.price_delta AS price, v.barcode, "
      "CASE WHEN v.track_stock = 1 THEN coalesce(s.qty, 0) END AS qty "
      "FROM variants v JOIN products p ON p.id = v.product_id "
      "LEFT JOIN stock_items s ON s.item_key = 'v:' || v.id "
      "WHERE v.id = ? AND p.id = ? AND v.active = 1 AND p.active = 1",
      Params::array({variantId, productId}));
  if (!row) throw store::PosError("خيار المنتج غير موجود.");
  return *row;
}

// Archived products and variants are searched as well, so a code they still hold is not handed out
// again.
bool barcodeInUse(store::Database& db, const std::string& code) {
  return db.get("SELECT 1 FROM products WHERE barcode = ? UNION ALL SELECT 1 FROM variants WHERE barcode = ?",
                Params::array({code, code}))
      .has_value();
}

// Codes come from the clock; several made in the same millisecond step forward until free.
std::string freshBarcode(store::Database& db, std::int64_t& millis) {
  for (;;) {
    // millis is the caller's variable and ends up past the returned code, so the next item starts
    // from a fresh value.
    std::string code = generateStoreBarcode(millis++);
    if (!barcodeInUse(db, code)) return code;
  }
}

}  // namespace

std::vector<Row> labelItems(const store::DomainContext& ctx, const std::vector<LabelRequest>& requests) {
  if (requests.empty()) throw store::PosError("اختر منتجاً واحداً على الأقل.");
  if (requests.size() > LABEL_ITEMS_MAX) throw store::PosError("عدد المنتجات المختارة كبير جداً.");
  auto& db = ctx.db;
  std::vector<Row> items;
  items.reserve(requests.size());
  for (const auto& request : requests) {
    items.push_back(request.variantId ? variantItem(db, request.productId, *request.variantId)
                                      : productItem(db, request.productId));
  }
  // Only a null barcode counts as missing; an empty text would be kept as it is.
  const bool missing = std::any_of(items.begin(), items.end(), [](const Row& r) { return r["barcode"].is_null(); });
  if (!missing) return items;
  access::requirePermission(ctx, "products");
  std::int64_t millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  // The lookups for free codes run inside the same transaction as the updates, so each one sees
  // the codes written earlier in the batch.
  db.tx([&] {
    for (auto& item : items) {
      if (!item["barcode"].is_null()) continue;
      const std::string code = freshBarcode(db, millis);
      // A null variantId marks a product row, as selected by productItem.
      if (item["variantId"].is_null()) {
        db.run("UPDATE products SET barcode = ?, updated_at = ? WHERE id = ?",
               Params::array({code, store::ctxNow(ctx), item["productId"]}));
      } else {
        db.run("UPDATE variants SET barcode = ? WHERE id = ?", Params::array({code, item["variantId"]}));
      }
      item["barcode"] = code;
    }
  });
  return items;
}

}  // namespace qasirola::catalog
