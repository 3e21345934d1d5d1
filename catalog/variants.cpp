/*
 * Lists, saves and archives the colour and size options of a product. saveVariant validates its
 * input first, then in one transaction either updates the existing row or inserts a new one,
 * creates its stock item and books any opening quantity through the ledger. Archiving only clears
 * the active flag, which listVariants filters on, so the row stays for history that refers to it.
 */
#include "catalog/variants.h"

#include "access/permissions.h"
#include "catalog/amounts.h"
#include "catalog/decimal.h"
#include "catalog/products.h"
#include "catalog/stock_ledger.h"
#include "catalog/text_limits.h"
#include "store/clock.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::catalog {

using store::Params;
using store::Value;

std::vector<store::Row> listVariants(store::Database& db, std::string_view productId) {
  // The CASE has no ELSE, so an untracked variant gets null, while a tracked one without a stock
  // row gets 0.
  return db.all(
      "SELECT v.*, CASE WHEN v.track_stock = 1 THEN coalesce(s.qty, 0) END AS qty FROM variants v "
      "LEFT JOIN stock_items s ON s.item_key = 'v:' || v.id "
      "WHERE v.product_id = ? AND v.active = 1 "
      "ORDER BY CASE v.kind WHEN 'color' THEN 0 ELSE 1 END, v.name",
      Params::array({productId}));
}

std::string saveVariant(const store::DomainContext& ctx, const VariantInput& input) {
  access::requirePermission(ctx, "products");
  const std::string name(store::trimText(input.name));
  if (name.empty()) throw store::PosError("اسم الخيار مطلوب.");
  requireLength(name, NAME_MAX_CHARS, NAME_TOO_LONG);
  if (input.kind != "color" && input.kind != "size") throw store::PosError("نوع الخيار غير معروف.");
  if (input.priceDelta) requireWhole(*input.priceDelta, -MONEY_MAX, MONEY_MAX, "فرق الثمن غير صالح.");
  const std::int64_t opening = openingUnits(input.openingQty);
  // Stays null when the barcode is absent or only blanks, so no empty code is stored.
  Value barcode = nullptr;
  if (input.barcode) {
    const auto trimmed = store::trimText(*input.barcode);
    requireLength(*input.barcode, CODE_MAX_CHARS, CODE_TOO_LONG);
    if (!trimmed.empty()) barcode = std::string(trimmed);
  }
  auto& db = ctx.db;
  return db.tx([&] {
    // These defaults apply to edits too: leaving out trackStock or priceDelta writes 1 or 0 over
    // the stored value.
    const int tracked = input.trackStock.value_or(true) ? 1 : 0;
    const std::int64_t delta = input.priceDelta.value_or(0);
    // An id that matches no row falls through to the insert and is used for the new variant. An
    // edit leaves product, kind and stock untouched.
    if (input.id && db.get("SELECT 1 FROM variants WHERE id = ?", Params::array({*input.id}))) {
      db.run("UPDATE variants SET name = ?, price_delta = ?, barcode = ?, track_stock = ? WHERE id = ?",
             Params::array({name, delta, barcode, tracked, *input.id}));
      return *input.id;
    }
    if (!db.get("SELECT 1 FROM products WHERE id = ?", Params::array({input.productId}))) {
      throw store::PosError("المنتج غير موجود.");
    }
    const std::string id = input.id.value_or(store::newId());
    db.run(
        "INSERT INTO variants (id, product_id, kind, name, price_delta, barcode, track_stock, active) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, 1)",
        Params::array({id, input.productId, input.kind, name, delta, barcode, tracked}));
    // Creates the item even when the opening quantity is 0, so a new variant has a stock row from
    // the start.
    ensureStockItem(db, input.productId, id, store::ctxNow(ctx));
    if (opening != 0) {
      applyMovement(ctx, {.productId = input.productId, .variantId = id, .delta = opening, .kind = "opening"});
    }
    return id;
  });
}

void archiveVariant(const store::DomainContext& ctx, std::string_view variantId) {
  access::requirePermission(ctx, "products");
  ctx.db.run("UPDATE variants SET active = 0 WHERE id = ?", Params::array({variantId}));
}

}  // namespace qasirola::catalog
