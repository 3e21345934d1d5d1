/*
 * Brings one platform product record into the shop's tables in two stages. The first reads and
 * checks the entire record into plain structs without touching the database, so an unreadable
 * record changes nothing. The second runs in one transaction: the category and product row come
 * first, because the stock item and variants need the product's id. Rows are matched by their
 * platform id, so sending the same product again updates it instead of adding a second one.
 * Received quantities go through rebase, under the key ensureStockItem returned, and are not
 * written to the stock tables here.
 */
#include "platform/product_upsert.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalog/amounts.h"
#include "catalog/money.h"
#include "catalog/stock_ledger.h"
#include "catalog/text_limits.h"
#include "platform/remote_values.h"
#include "platform/stock_rebase.h"
#include "store/clock.h"
#include "store/database.h"
#include "store/text.h"

namespace qasirola::platform {
namespace {

using store::Params;
using store::Value;

// A colour or a size, as read from the record. Both lists use the same shape; the kind is given
// only when the variants are saved.
struct PlatformVariant {
  std::int64_t remoteId = 0;
  std::string name;
  // In centimes, and may be negative: a variant can be cheaper than its product.
  std::int64_t priceDelta = 0;
  // Empty means the platform keeps no count for this variant, which then gets track_stock 0 and no
  // rebase.
  std::optional<std::int64_t> quantity;
};

// The checked form of a product record. The optional members keep "not sent" apart from a real
// value, which decides whether an update overwrites what the shop has stored.
struct PlatformProduct {
  std::int64_t remoteId = 0;
  std::string name;
  Value sku;                      // text or null; replaces the stored one
  std::optional<std::string> barcode;  // only a sent, non-empty one replaces the stored one
  std::int64_t price = 0;
  // In centimes; empty leaves the stored cost alone on an update and becomes 0 on an insert.
  std::optional<std::int64_t> cost;
  bool tracked = true;
  std::optional<Value> image;  // sent (text or null) or not
  bool active = true;
  std::string category;  // trimmed; empty for none
  std::optional<std::int64_t> quantity;
  std::int64_t reserved = 0;
  std::vector<PlatformVariant> colors;
  std::vector<PlatformVariant> sizes;
};

bool fits(const std::string& text, std::size_t maxChars) { return catalog::characterCount(text) <= maxChars; }

// An amount in centimes between min and MONEY_MAX, or nullopt. Prices and costs pass 0 as min, so
// -1 is refused there; variant price differences pass -MONEY_MAX, so -1 is accepted.
std::optional<std::int64_t> moneyOf(const nlohmann::json& value, std::int64_t min) {
  const std::int64_t centimes = catalog::toCentimes(value);
  if (centimes < min || centimes > catalog::MONEY_MAX) return std::nullopt;
  return centimes;
}

// A name as the shop stores it: trimmed, not empty, within the name length.
std::optional<std::string> nameOf(const nlohmann::json& value) {
  const auto text = textOf(value);
  if (!text) return std::nullopt;
  std::string name(store::trimText(*text));
  if (name.empty() || !fits(name, catalog::NAME_MAX_CHARS)) return std::nullopt;
  return name;
}

// A quantity that may be null; nullopt (outer) when it is something else.
std::optional<std::optional<std::int64_t>> optionalQuantity(const nlohmann::json& value) {
  // Null is a valid answer meaning "no quantity": the outer optional is set and the inner one
  // empty. Callers test the outer one to refuse the record.
  if (value.is_null()) return std::optional<std::int64_t>();
  const auto quantity = quantityOf(value);
  if (!quantity) return std::nullopt;
  return quantity;
}

// Reads one list of variants, all or nothing: a single bad entry refuses the list, and readProduct
// then refuses the product. Skipping just the bad entry would make saveVariants treat that variant
// as gone and switch it off.
std::optional<std::vector<PlatformVariant>> readVariants(const nlohmann::json& product, std::string_view key) {
  const auto list = listMember(product, key);
  if (!list) return std::nullopt;
  std::vector<PlatformVariant> variants;
  for (const auto& entry : *list) {
    const auto remoteId = remoteIdOf(member(entry, "id"));
    const auto name = nameOf(member(entry, "name"));
    const auto priceDelta = moneyOf(member(entry, "price"), -catalog::MONEY_MAX);
    const auto quantity = optionalQuantity(member(entry, "stock_quantity"));
    if (!remoteId || !name || !priceDelta || !quantity) return std::nullopt;
    variants.push_back({*remoteId, *name, *priceDelta, *quantity});
  }
  return variants;
}

// Checks the record field by field and returns nullopt at the first value that can't be used. It
// does no database work, so refusing needs no rollback.
std::optional<PlatformProduct> readProduct(const nlohmann::json& product) {
  PlatformProduct p;
  const auto remoteId = remoteIdOf(member(product, "id"));
  const auto name = nameOf(member(product, "name"));
  const auto price = moneyOf(member(product, "price"), 0);
  if (!remoteId || !name || !price) return std::nullopt;
  p.remoteId = *remoteId;
  p.name = *name;
  p.price = *price;

  if (const auto sku = textOf(member(product, "sku"))) {
    const std::string trimmed(store::trimText(*sku));
    if (!fits(trimmed, catalog::CODE_MAX_CHARS)) return std::nullopt;
    // A blank code stays null, so a blank SKU clears the stored one, while a blank barcode below
    // leaves the stored one as it is.
    if (!trimmed.empty()) p.sku = trimmed;
  }
  if (const auto barcode = textOf(member(product, "barcode"))) {
    const std::string trimmed(store::trimText(*barcode));
    if (!fits(trimmed, catalog::CODE_MAX_CHARS)) return std::nullopt;
    if (!trimmed.empty()) p.barcode = trimmed;
  }
  if (const auto& cost = member(product, "cost"); !cost.is_null()) {
    // A cost that was sent but is out of range refuses the product; it is not treated as missing,
    // which would silently keep the old cost.
    p.cost = moneyOf(cost, 0);
    if (!p.cost) return std::nullopt;
  }
  // Only the exact text "unlimited" turns tracking off; a missing or different stock_type leaves
  // the product tracked.
  p.tracked = textOf(member(product, "stock_type")) != std::optional<std::string>("unlimited");
  // Three cases: no "image" key keeps the stored picture, an explicit null clears it, and a text
  // within the link length replaces it. Any other value refuses the product.
  if (product.contains("image")) {
    const auto& image = product["image"];
    if (image.is_null()) {
      p.image = Value(nullptr);
    } else if (image.is_string() && fits(image.get<std::string>(), catalog::LINK_MAX_CHARS)) {
      p.image = image;
    } else {
      return std::nullopt;
    }
  }
  const auto& active = member(product, "active");
  if (active.is_boolean()) {
    p.active = active.get<bool>();
  } else if (!active.is_null()) {
    // Besides true and false, the flag may come as 0 or 1; a 2 refuses the product. Missing or
    // null leaves the default, active.
    const auto flag = catalog::wholeIn(active, 0, 1);
    if (!flag) return std::nullopt;
    p.active = *flag == 1;
  }
  if (const auto category = textOf(member(product, "category"))) {
    p.category = std::string(store::trimText(*category));
    if (!fits(p.category, catalog::NAME_MAX_CHARS)) return std::nullopt;
  }
  const auto quantity = optionalQuantity(member(product, "stock_quantity"));
  const auto reserved = reservedOf(member(product, "reserved_stock"));
  auto colors = readVariants(product, "colors");
  auto sizes = readVariants(product, "sizes");
  if (!quantity || !reserved || !colors || !sizes) return std::nullopt;
  p.quantity = *quantity;
  p.reserved = *reserved;
  p.colors = std::move(*colors);
  p.sizes = std::move(*sizes);
  return p;
}

// The active category of exactly that name, else a new one placed after the shop's own.
Value categoryFor(store::Database& db, const std::string& name) {
  // Without a category name nothing is looked up or created; the null then leaves an existing
  // product's category as it is.
  if (name.empty()) return nullptr;
  const auto found =
      db.value("SELECT id FROM categories WHERE active = 1 AND name = ? ORDER BY sort, rowid LIMIT 1", Params::array({name}));
  if (found.is_string()) return found;
  const std::string id = store::newId();
  db.run("INSERT INTO categories (id, name, sort) VALUES (?, ?, 100)", Params::array({id, name}));
  return id;
}

// Writes the product row and returns the shop's own id for it. One set of named values serves both
// statements; the set_ flags tell the update which optional columns were really sent.
std::string saveProductRow(store::Database& db, const PlatformProduct& p, const Value& categoryId,
                           const std::string& now) {
  Params values = {{"remote_id", p.remoteId},
                   {"name", p.name},
                   {"sku", p.sku},
                   {"barcode", p.barcode ? Value(*p.barcode) : Value(nullptr)},
                   {"set_barcode", p.barcode.has_value()},
                   {"price", p.price},
                   {"cost", p.cost ? Value(*p.cost) : Value(nullptr)},
                   {"set_cost", p.cost.has_value()},
                   {"track_stock", p.tracked ? 1 : 0},
                   {"image", p.image.value_or(nullptr)},
                   {"set_image", p.image.has_value()},
                   {"active", p.active ? 1 : 0},
                   {"category_id", categoryId},
                   {"now", now}};
  // The platform id decides between update and insert. Name, SKU and barcode play no part, so a
  // product renamed on the platform still finds its row.
  const auto existing = db.value("SELECT id FROM products WHERE remote_id = ?", Params::array({p.remoteId}));
  if (existing.is_string()) {
    values["id"] = existing;
    // The COALESCE fills the category only where the product has none, so one chosen in the shop
    // survives later updates from the platform.
    db.run(
        "UPDATE products SET name = :name, sku = :sku, "
        "barcode = CASE WHEN :set_barcode THEN :barcode ELSE barcode END, price = :price, "
        "cost = CASE WHEN :set_cost THEN :cost ELSE cost END, track_stock = :track_stock, "
        "image = CASE WHEN :set_image THEN :image ELSE image END, active = :active, "
        "category_id = COALESCE(category_id, :category_id), updated_at = :now WHERE id = :id",
        values);
    return existing.get<std::string>();
  }
  const std::string id = store::newId();
  values["id"] = id;
  // A new row has no earlier cost to keep, so a cost that was not sent is stored as 0 instead of
  // null.
  values["cost"] = p.cost.value_or(0);
  db.run(
      "INSERT INTO products (id, remote_id, origin, name, sku, barcode, category_id, price, cost, track_stock, image, "
      "active, created_at, updated_at) VALUES (:id, :remote_id, 'platform', :name, :sku, :barcode, :category_id, "
      ":price, :cost, :track_stock, :image, :active, :now, :now)",
      values);
  return id;
}

// Makes the product's platform variants of one kind match the received list: listed ones are
// updated or added and made active, the others are switched off. Rows are not deleted, so their
// ids stay valid.
void saveVariants(store::Database& db, const std::string& productId, std::string_view kind,
                  const std::vector<PlatformVariant>& variants, const std::string& now) {
  nlohmann::json received = nlohmann::json::array();
  for (const auto& v : variants) {
    received.push_back(v.remoteId);
    const Params values = {{"product_id", productId},   {"kind", kind},
                           {"remote_id", v.remoteId},   {"name", v.name},
                           {"price_delta", v.priceDelta}, {"track_stock", v.quantity ? 1 : 0}};
    // The kind is part of the lookup because a colour and a size may carry the same platform id.
    // An id listed twice updates the row its first entry made.
    const auto existing =
        db.value("SELECT id FROM variants WHERE kind = ? AND remote_id = ?", Params::array({kind, v.remoteId}));
    std::string id;
    if (existing.is_string()) {
      id = existing.get<std::string>();
      Params update = values;
      update["id"] = id;
      db.run(
          "UPDATE variants SET product_id = :product_id, name = :name, price_delta = :price_delta, "
          "track_stock = :track_stock, active = 1 WHERE id = :id",
          update);
      // A variant the platform moved to another product takes its stock item along.
      db.run("UPDATE stock_items SET product_id = ? WHERE variant_id = ?", Params::array({productId, id}));
    } else {
      id = store::newId();
      Params insert = values;
      insert["id"] = id;
      db.run(
          "INSERT INTO variants (id, product_id, kind, remote_id, name, price_delta, track_stock, active) "
          "VALUES (:id, :product_id, :kind, :remote_id, :name, :price_delta, :track_stock, 1)",
          insert);
    }
    const std::string key = catalog::ensureStockItem(db, productId, id, now);
    // Variants carry no reservation of their own in the record, so 0 is passed where the product
    // passes its reserved amount. Without a quantity the stock item exists but its count is not
    // touched.
    if (v.quantity) rebase(db, key, *v.quantity, 0, std::nullopt);
  }
  // Variants the shop made itself carry no platform id and are left alone.
  db.run(
      "UPDATE variants SET active = 0 WHERE product_id = ? AND kind = ? AND remote_id IS NOT NULL "
      "AND remote_id NOT IN (SELECT value FROM json_each(?))",
      Params::array({productId, kind, received.dump()}));
}

}  // namespace

// Reads first, then writes in one go. A false return means the record was refused before any
// write; a database error leaves as an exception instead.
bool upsertProduct(store::Database& db, const nlohmann::json& product) {
  const auto p = readProduct(product);
  if (!p) return false;
  db.tx([&] {
    // One timestamp is shared by the rows written for this product.
    const std::string now = store::nowIso();
    const Value categoryId = categoryFor(db, p->category);
    const std::string id = saveProductRow(db, *p, categoryId, now);
    const std::string key = catalog::ensureStockItem(db, id, std::nullopt, now);
    // An untracked product, or one sent without a quantity, keeps its stock item with the count it
    // had.
    if (p->tracked && p->quantity) rebase(db, key, *p->quantity, p->reserved, std::nullopt);
    saveVariants(db, id, "color", p->colors, now);
    saveVariants(db, id, "size", p->sizes, now);
  });
  return true;
}

}  // namespace qasirola::platform
