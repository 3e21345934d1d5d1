/*
 * Saves, archives and reads products, and holds the barcode and opening quantity checks that the
 * import shares. saveProduct checks the whole form first, then opens a transaction and either
 * updates the row with the given id or inserts a new one. An insert also creates the product's
 * stock row and, for a non-zero opening quantity, a stock movement; an update never touches stock.
 * Archiving only clears the active flag, so the row can still be read by id.
 */
#include "catalog/products.h"

#include <cmath>

#include "access/permissions.h"
#include "catalog/amounts.h"
#include "catalog/decimal.h"
#include "catalog/image_data_url.h"
#include "catalog/stock_ledger.h"
#include "catalog/text_limits.h"
#include "store/clock.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::catalog {
namespace {

using store::Params;
using store::Value;

// Trimmed; an empty text is none.
Value trimmedOrNull(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  const auto trimmed = store::trimText(*text);
  return trimmed.empty() ? Value(nullptr) : Value(std::string(trimmed));
}

Value optionalValue(const std::optional<std::string>& text) { return text ? Value(*text) : Value(nullptr); }

// A picture reference, or a photo sent as an image data URL (a product added from the messaging
// channel keeps the photo it came with).
void requireProductImage(const std::string& image) {
  // Anything short enough for a link is accepted without a look at its form. Only a longer text
  // has to parse as an image data URL, and its limit is then the photo's size in bytes.
  if (characterCount(image) <= LINK_MAX_CHARS) return;
  const auto photo = readImageDataUrl(image);
  if (!photo) throw store::PosError(std::string(LINK_TOO_LONG));
  if (photo->bytes > MAX_PHOTO_BYTES) throw store::PosError("الصورة كبيرة جداً.");
}

// The numbers and texts of a product form, each within its range (a field left out is not checked).
void requireProductRanges(const ProductInput& input) {
  if (input.cost) requireWhole(*input.cost, 0, MONEY_MAX, "التكلفة غير صالحة.");
  if (input.taxRate) requireWhole(*input.taxRate, 0, RATE_MAX, "نسبة الضريبة غير صالحة.");
  if (input.lowStock) requireWhole(*input.lowStock, 0, STOCK_QTY_MAX, "حد التنبيه غير صالح.");
  for (const auto* code : {&input.barcode, &input.sku, &input.unit}) {
    // The length is measured on the text as sent, before saveProduct trims the barcode and the
    // SKU.
    if (*code) requireLength(**code, CODE_MAX_CHARS, CODE_TOO_LONG);
  }
  // The image has two levels of optional: the outer one is empty when the field was left out, the
  // inner one when the picture is to be removed. Only a real text is checked.
  if (input.image && *input.image) requireProductImage(**input.image);
  // Called only for its range check, with the result dropped, so a bad quantity is refused before
  // the transaction starts, on an update as well.
  openingUnits(input.openingQty);
}

// Name, SKU, barcode, category and price come from `values` and are always overwritten, so a
// caller that leaves out the SKU clears it. The other columns go through keep.
void updateProduct(store::Database& db, const ProductInput& input, Params values) {
  // The fields a caller leaves out keep their stored value.
  auto keep = [&](const char* column, std::optional<Value> value) {
    // Null alone cannot tell "left out" from "clear it", hence the separate set_ flag. With only
    // the cost sent, set_cost is true and set_tax_rate false, and the stored tax rate stays.
    values[std::string("set_") + column] = value.has_value();
    values[column] = value.value_or(nullptr);
  };
  // An explicit false becomes 0 and still counts as sent; only a missing value leaves the column
  // alone.
  auto flag = [](const std::optional<bool>& b) { return b ? std::optional<Value>(*b ? 1 : 0) : std::nullopt; };
  auto number = [](const std::optional<std::int64_t>& n) { return n ? std::optional<Value>(*n) : std::nullopt; };
  keep("cost", number(input.cost));
  keep("tax_rate", number(input.taxRate));
  keep("track_stock", flag(input.trackStock));
  keep("unit", input.unit ? std::optional<Value>(*input.unit) : std::nullopt);
  keep("image", input.image ? std::optional<Value>(optionalValue(*input.image)) : std::nullopt);
  keep("favorite", flag(input.favorite));
  keep("low_stock", number(input.lowStock));
  keep("sellable", flag(input.sellable));
  db.run(
      "UPDATE products SET name = :name, sku = :sku, barcode = :barcode, category_id = :category_id, price = :price, "
      "cost = CASE WHEN :set_cost THEN :cost ELSE cost END, "
      "tax_rate = CASE WHEN :set_tax_rate THEN :tax_rate ELSE tax_rate END, "
      "track_stock = CASE WHEN :set_track_stock THEN :track_stock ELSE track_stock END, "
      "unit = CASE WHEN :set_unit THEN :unit ELSE unit END, "
      "image = CASE WHEN :set_image THEN :image ELSE image END, "
      "favorite = CASE WHEN :set_favorite THEN :favorite ELSE favorite END, "
      "low_stock = CASE WHEN :set_low_stock THEN :low_stock ELSE low_stock END, "
      "sellable = CASE WHEN :set_sellable THEN :sellable ELSE sellable END, "
      "updated_at = :now WHERE id = :id",
      values);
}

void insertProduct(const store::DomainContext& ctx, const ProductInput& input, const Params& fixed,
                   const std::string& now) {
  auto& db = ctx.db;
  Params values = fixed;
  // A new row has no stored values to keep, so each field left out gets a default: stock tracked,
  // sellable, unit "piece", no cost, no tax.
  values["cost"] = input.cost.value_or(0);
  values["tax_rate"] = input.taxRate.value_or(0);
  values["track_stock"] = input.trackStock.value_or(true) ? 1 : 0;
  values["unit"] = input.unit.value_or("piece");
  values["image"] = input.image ? optionalValue(*input.image) : Value(nullptr);
  values["favorite"] = input.favorite.value_or(false) ? 1 : 0;
  values["low_stock"] = input.lowStock.value_or(0);
  values["sellable"] = input.sellable.value_or(true) ? 1 : 0;
  db.run(
      "INSERT INTO products (id, origin, name, sku, barcode, category_id, price, cost, tax_rate, track_stock, unit, "
      "image, favorite, low_stock, active, sellable, created_at, updated_at) VALUES (:id, 'local', :name, :sku, "
      ":barcode, :category_id, :price, :cost, :tax_rate, :track_stock, :unit, :image, :favorite, :low_stock, 1, "
      ":sellable, :now, :now)",
      values);
  const std::string id = fixed["id"];
  // The stock row is created even without an opening quantity, and before the movement that
  // changes it.
  ensureStockItem(db, id, std::nullopt, now);
  const std::int64_t opening = openingUnits(input.openingQty);
  if (opening != 0) {
    // The movement carries the product's cost as its unit cost, which is 0 when the form gave
    // none.
    applyMovement(ctx, {.productId = id, .delta = opening, .kind = "opening", .unitCost = values["cost"].get<std::int64_t>()});
  }
}

}  // namespace

void requireFreeBarcode(store::Database& db, const store::Value& barcode, const std::optional<std::string>& productId) {
  // Products without a barcode do not compete with each other.
  if (barcode.is_null()) return;
  // IS NOT also works with a null id: every active product is then compared, where <> would yield
  // null and match none. With an id, the product may keep its own barcode.
  const bool usedByProduct =
      db.get("SELECT 1 FROM products WHERE barcode = ? AND active = 1 AND id IS NOT ?",
             Params::array({barcode, optionalValue(productId)}))
          .has_value();
  // No product is left out here, so a product cannot take the barcode of one of its own active
  // variants either.
  const bool usedByVariant =
      usedByProduct || db.get("SELECT 1 FROM variants WHERE barcode = ? AND active = 1", Params::array({barcode})).has_value();
  if (usedByProduct || usedByVariant) throw store::PosError(std::string(BARCODE_TAKEN));
}

std::int64_t openingUnits(std::optional<double> qty) {
  if (!qty) return 0;
  // Truncation goes toward zero: 2.9 gives 2, -2.9 gives -2, and 0.4 gives 0, which means no
  // movement. A negative opening quantity is allowed within the limit.
  return requireWhole(std::trunc(*qty), -STOCK_QTY_MAX, STOCK_QTY_MAX, "الكمية الافتتاحية غير صالحة.");
}

std::string saveProduct(const store::DomainContext& ctx, const ProductInput& input) {
  access::requirePermission(ctx, "products");
  const std::string name(store::trimText(input.name));
  if (name.empty()) throw store::PosError("اسم المنتج مطلوب.");
  requireLength(name, NAME_MAX_CHARS, NAME_TOO_LONG);
  // The price is required on every save, updates included; zero is accepted.
  if (!input.price || *input.price < 0 || *input.price > MONEY_MAX) throw store::PosError("ثمن البيع غير صالح.");
  requireProductRanges(input);
  // Blank text becomes null, which requireFreeBarcode lets through; stored as empty text, two
  // blank barcodes would collide.
  const Value barcode = trimmedOrNull(input.barcode);
  const Value sku = trimmedOrNull(input.sku);
  auto& db = ctx.db;
  requireFreeBarcode(db, barcode, input.id);

  return db.tx([&] {
    const std::string now = store::ctxNow(ctx);
    // The lookup ignores the active flag, so saving an archived product updates it and leaves it
    // archived. An id that matches no row is not an error: the product is inserted under that id.
    const bool exists =
        input.id && db.get("SELECT 1 FROM products WHERE id = ?", Params::array({*input.id})).has_value();
    const std::string id = input.id.value_or(store::newId());
    const Params fixed = {{"id", id},   {"name", name},
                          {"sku", sku}, {"barcode", barcode},
                          {"category_id", optionalValue(input.categoryId)},
                          {"price", *input.price},
                          {"now", now}};
    if (exists) {
      updateProduct(db, input, fixed);
    } else {
      insertProduct(ctx, input, fixed, now);
    }
    return id;
  });
}

void archiveProduct(const store::DomainContext& ctx, std::string_view productId) {
  access::requirePermission(ctx, "products");
  // The checks for a free barcode and for names at import look at active rows only, so archiving
  // releases both for another product. An unknown id changes nothing and raises no error.
  ctx.db.run("UPDATE products SET active = 0, updated_at = ? WHERE id = ?",
             Params::array({store::ctxNow(ctx), productId}));
}

void toggleFavorite(const store::DomainContext& ctx, std::string_view productId) {
  // Flipped inside the statement, with no read beforehand: 1 - 0 gives 1 and 1 - 1 gives 0.
  ctx.db.run("UPDATE products SET favorite = 1 - favorite WHERE id = ?", Params::array({productId}));
}

// Archived products are returned too, so a caller that wants only active ones must look at
// `active`.
std::optional<store::Row> getProduct(store::Database& db, std::string_view productId) {
  return db.get("SELECT * FROM products WHERE id = ?", Params::array({productId}));
}

}  // namespace qasirola::catalog
