/*
 * Keeps stock as a log of signed movements beside a running quantity for each item. applyMovement
 * checks the request, finds out whether the product or variant tracks stock, makes sure the item
 * row exists, tests availability if asked, then inserts the movement and adds its delta to the
 * quantity. These writes share one transaction and one timestamp, so log and quantity change
 * together. Items are addressed by the key from stockItemKey, which keeps a variant's stock apart
 * from its product's own.
 */
#include "catalog/stock_ledger.h"

#include "catalog/amounts.h"

#include <algorithm>

#include "store/clock.h"
#include "store/pos_error.h"
#include "store/settings.h"

namespace qasirola::catalog {
namespace {

using store::Params;
using store::Value;

Value optionalValue(const std::optional<std::string>& text) { return text ? Value(*text) : Value(nullptr); }

// Both availability rules, for a sale of `-delta` units from an item holding `qty`.
void checkAvailability(store::Database& db, std::int64_t qty, std::int64_t reserved, std::int64_t delta) {
  // What remains after the sale must still cover the reservation. With 10 held and 4 reserved,
  // selling 6 leaves 4 and passes, while selling 7 leaves 3 and is refused with 6 reported as
  // available.
  if (reserved > 0 && qty + delta < reserved && store::getSetting(db, "reserved_priority") == "online") {
    // With 2 held and 5 reserved the message shows 0 rather than -3.
    const std::int64_t available = std::max<std::int64_t>(0, qty - reserved);
    throw store::PosError("الكمية المتاحة للمحل " + std::to_string(available) + " فقط: " + std::to_string(reserved) +
                              " قطعة محجوزة لطلبات أونلاين مؤكدة.",
                          "stock");
  }
  // Also reached when the reservation rule is switched off or satisfied: 3 held and a delta of -5
  // would leave -2, which passes only if the setting is "1".
  if (qty + delta < 0 && store::getSetting(db, "allow_negative_stock") != "1") {
    throw store::PosError("الكمية المتوفرة في المخزون غير كافية.", "stock");
  }
}

}  // namespace

std::string stockItemKey(std::string_view productId, std::optional<std::string_view> variantId) {
  return variantId ? "v:" + std::string(*variantId) : "p:" + std::string(productId);
}

std::string ensureStockItem(store::Database& db, std::string_view productId, std::optional<std::string_view> variantId,
                            std::string_view time) {
  std::string key = stockItemKey(productId, variantId);
  // An existing item keeps its quantity and updated_at, so this can run before every movement
  // without resetting anything.
  db.run("INSERT OR IGNORE INTO stock_items (item_key, product_id, variant_id, qty, updated_at) VALUES (?, ?, ?, 0, ?)",
         Params::array({key, productId, variantId ? Value(*variantId) : Value(nullptr), time}));
  return key;
}

std::int64_t stockQty(store::Database& db, std::string_view productId, std::optional<std::string_view> variantId) {
  const Value qty =
      db.value("SELECT qty FROM stock_items WHERE item_key = ?", Params::array({stockItemKey(productId, variantId)}));
  return qty.is_number_integer() ? qty.get<std::int64_t>() : 0;
}

std::optional<std::string> applyMovement(const store::DomainContext& ctx, const MovementRequest& request) {
  // Returns before the lookups, so a zero delta on an unknown product is not an error.
  if (request.delta == 0) return std::nullopt;
  // Bounded movements keep every item's quantity far from the limits of a 64-bit integer.
  if (request.delta < -STOCK_QTY_MAX || request.delta > STOCK_QTY_MAX) throw store::PosError("الكمية غير صالحة.");
  auto& db = ctx.db;

  const auto product =
      db.get("SELECT track_stock, remote_id FROM products WHERE id = ?", Params::array({request.productId}));
  if (!product) throw store::PosError("المنتج غير موجود.");
  bool tracked = (*product)["track_stock"] == 1;
  bool linked = !(*product)["remote_id"].is_null();
  // A variant's own track_stock replaces the product's, so it can be tracked while the product is
  // not. The link needs a remote_id on both. Matching product_id as well stops a movement from
  // pairing a variant with another product.
  if (request.variantId) {
    const auto variant = db.get("SELECT track_stock, remote_id FROM variants WHERE id = ? AND product_id = ?",
                                Params::array({*request.variantId, request.productId}));
    if (!variant) throw store::PosError("خيار المنتج غير موجود.");
    tracked = (*variant)["track_stock"] == 1;
    linked = linked && !(*variant)["remote_id"].is_null();
  }
  if (!tracked) return std::nullopt;

  return db.tx([&] {
    const std::string now = store::ctxNow(ctx);
    const std::optional<std::string_view> variantId =
        request.variantId ? std::optional<std::string_view>(*request.variantId) : std::nullopt;
    const std::string key = ensureStockItem(db, request.productId, variantId, now);

    if (request.enforceAvailability && request.delta < 0) {
      // Read inside the transaction and after ensureStockItem, so the row exists and can be
      // dereferenced even for an item that had no stock before.
      const auto item = db.get("SELECT qty, remote_reserved FROM stock_items WHERE item_key = ?", Params::array({key}));
      checkAvailability(db, (*item)["qty"].get<std::int64_t>(), (*item)["remote_reserved"].get<std::int64_t>(),
                        request.delta);
    }

    std::string id = store::newId();
    // The signed delta is stored as given, negative for stock going out. Only items linked on both
    // levels are marked "pending"; the rest stay "local".
    db.run(
        "INSERT INTO stock_movements (id, item_key, product_id, variant_id, delta, kind, ref_type, ref_id, unit_cost, "
        "note, user_id, created_at, sync_state) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        Params::array({id, key, request.productId, optionalValue(request.variantId), request.delta, request.kind,
                       optionalValue(request.refType), optionalValue(request.refId), request.unitCost,
                       optionalValue(request.note), ctx.actor.id, now, linked ? "pending" : "local"}));
    // Adds to the stored quantity instead of writing a computed total, so no earlier read has to
    // be still current.
    db.run("UPDATE stock_items SET qty = qty + ?, updated_at = ? WHERE item_key = ?",
           Params::array({request.delta, now, key}));
    return id;
  });
}

}  // namespace qasirola::catalog
