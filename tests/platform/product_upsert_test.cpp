/*
 * Checks how one product entry from the platform becomes rows for the product, its category, its
 * variants and their stock. Each test sends entries through `upsertProduct`, directly or by way of
 * `linkedProduct`, and then reads the tables back. Together they fix which missing or null fields
 * clear a value and which leave it alone, what happens to variants that drop out of a list, and
 * that an entry with one bad field changes nothing.
 */
#include "platform/product_upsert.h"

#include "pass_fixture.h"

namespace qasirola::platform::testing {
namespace {

using UpsertTest = PassTest;

// Builds a size or colour list from id and quantity pairs. {51, 3} gives id 51, name "S51" and
// quantity 3; an empty quantity is sent as null.
Json sized(std::vector<std::pair<int, std::optional<int>>> sizes) {
  Json list = Json::array();
  for (const auto& [id, qty] : sizes) {
    list.push_back({{"id", id}, {"name", "S" + std::to_string(id)}, {"price", "5"},
                    {"stock_quantity", qty ? Json(*qty) : Json(nullptr)}});
  }
  return list;
}

TEST_F(UpsertTest, NewProductIsLinkedWithItsCategoryStockAndVariants) {
  // Mixes the accepted forms: names with spaces around them, a price as text with a decimal comma
  // and a cost as a number. Amounts are stored in hundredths, so "99,90" becomes 9990 and 40
  // becomes 4000.
  ASSERT_TRUE(upsertProduct(db(), {{"id", 5}, {"name", " قميص "}, {"sku", "Q-1"}, {"barcode", "611"},
                                   {"price", "99,90"}, {"cost", 40}, {"category", " ملابس "},
                                   {"stock_quantity", 6}, {"reserved_stock", 2}, {"sizes", sized({{51, 3}, {52, {}}})}}));
  const auto p = *db().get("SELECT * FROM products WHERE remote_id = 5");
  EXPECT_EQ(p["name"], "قميص");
  EXPECT_EQ(p["origin"], "platform");
  EXPECT_EQ(p["price"], 9990);
  EXPECT_EQ(p["cost"], 4000);
  EXPECT_EQ(p["track_stock"], 1);
  const std::string id = p["id"];
  EXPECT_EQ(db().value("SELECT name FROM categories WHERE id = ?", Json::array({p["category_id"]})), "ملابس");
  EXPECT_EQ(number("SELECT sort FROM categories"), 100);
  // The product keeps the quantity sent for it, 6, and does not take the sum of its sizes.
  EXPECT_EQ(catalog::stockQty(db(), id, std::nullopt), 6);
  // Stock rows are keyed by "p:" and the product id, or "v:" and the variant id. The reserved
  // count has its own column and is not taken off the 6 above.
  EXPECT_EQ(number("SELECT remote_reserved FROM stock_items WHERE item_key = ?", Json::array({"p:" + id})), 2);

  const auto small = variantOf("size", 51);
  EXPECT_EQ(catalog::stockQty(db(), id, small), 3);
  // A size's price is stored as it was sent, "5" as 500, with no regard to the product's 9990.
  EXPECT_EQ(number("SELECT price_delta FROM variants WHERE id = ?", Json::array({small})), 500);
  // A size without a quantity does not track stock but still has its item.
  const auto large = variantOf("size", 52);
  EXPECT_EQ(number("SELECT track_stock FROM variants WHERE id = ?", Json::array({large})), 0);
  EXPECT_EQ(number("SELECT count(*) FROM stock_items WHERE item_key = ?", Json::array({"v:" + large})), 1);
}

TEST_F(UpsertTest, UpdateKeepsWhatThePlatformDidNotSend) {
  const auto id = linkedProduct(5, {{"barcode", "611"}, {"cost", 40}, {"image", "a.png"}, {"sku", "Q-1"}});
  db().run("INSERT INTO categories (id, name) VALUES ('mine', 'محلي')");
  // Gives the product a category chosen in the shop, which the next entry must not replace.
  db().run("UPDATE products SET category_id = 'mine' WHERE id = ?", Json::array({id}));
  db().run("INSERT INTO categories (id, name, active) VALUES ('old', 'أحذية', 0)");

  // Leaves out `sku`, `barcode` and `image`, and sends null for the cost and the quantity, to tell
  // the fields that are cleared from those that are kept.
  ASSERT_TRUE(upsertProduct(db(), {{"id", 5}, {"name", "جديد"}, {"price", 12}, {"cost", nullptr},
                                   {"category", "أحذية"}, {"stock_quantity", nullptr}, {"active", false}}));
  const auto p = *db().get("SELECT * FROM products WHERE id = ?", Json::array({id}));
  EXPECT_EQ(p["name"], "جديد");
  // A missing `sku` clears the stored one, unlike a missing barcode or image.
  EXPECT_EQ(p["sku"], nullptr);
  EXPECT_EQ(p["barcode"], "611");
  EXPECT_EQ(p["cost"], 4000);
  EXPECT_EQ(p["image"], "a.png");
  // The shop's choice stays although the entry names another category. That category is still
  // created as an active row, as the count below shows.
  EXPECT_EQ(p["category_id"], "mine");
  EXPECT_EQ(p["active"], 0);
  // An archived category of that name is not reused.
  EXPECT_EQ(number("SELECT count(*) FROM categories WHERE name = 'أحذية' AND active = 1"), 1);
  EXPECT_EQ(number("SELECT count(*) FROM products"), 1);
}

TEST_F(UpsertTest, UnlimitedProductIsUntrackedAndNeverRebased) {
  // The quantity of 40 must be ignored: the product has no tracked stock, its quantity stays 0 and
  // its stock row records no platform quantity.
  const auto id = linkedProduct(5, {{"stock_type", "unlimited"}, {"stock_quantity", 40}});
  EXPECT_EQ(number("SELECT track_stock FROM products WHERE id = ?", Json::array({id})), 0);
  EXPECT_EQ(catalog::stockQty(db(), id, std::nullopt), 0);
  EXPECT_EQ(number("SELECT remote_qty IS NULL FROM stock_items WHERE item_key = ?", Json::array({"p:" + id})), 1);
}

TEST_F(UpsertTest, VariantsMissingFromTheListAreDeactivatedButKeepTheirStock) {
  const auto id = linkedProduct(5, {{"sizes", sized({{51, 3}, {52, 4}})}, {"colors", sized({{61, 1}})}});
  // This size has no `remote_id`, so it belongs to the shop and no list from the platform may
  // switch it off.
  db().run("INSERT INTO variants (id, product_id, kind, name) VALUES ('own', ?, 'size', 'XXL')", Json::array({id}));

  // The second entry has no `colors` at all, which counts as an empty list: colour 61 is switched
  // off just like size 52.
  linkedProduct(5, {{"sizes", sized({{51, 3}})}});
  auto active = [&](const std::string& variant) {
    return number("SELECT active FROM variants WHERE id = ?", Json::array({variant}));
  };
  EXPECT_EQ(active(variantOf("size", 51)), 1);
  EXPECT_EQ(active(variantOf("size", 52)), 0);
  EXPECT_EQ(active(variantOf("color", 61)), 0);
  EXPECT_EQ(active("own"), 1);
  EXPECT_EQ(catalog::stockQty(db(), id, variantOf("size", 52)), 4);

  // Coming back reactivates it.
  linkedProduct(5, {{"sizes", sized({{51, 3}, {52, 1}})}});
  EXPECT_EQ(active(variantOf("size", 52)), 1);
  // Sizes 51 and 52, colour 61 and the shop's own size: the returning size took its old row back
  // instead of getting a second one.
  EXPECT_EQ(number("SELECT count(*) FROM variants"), 4);
}

TEST_F(UpsertTest, UnreadableEntriesAreLeftOutWhole) {
  linkedProduct(5, {{"sizes", sized({{51, 3}})}});
  // A valid entry. Each case below spoils one field of it, so a refusal can only come from that
  // field.
  const Json base = {{"id", 5}, {"name", "x"}, {"price", 1}, {"stock_quantity", 1}};
  const std::vector<Json> broken = {
      Json("product"),
      {{"id", "five"}},
      {{"id", 0}},
      {{"id", 5.5}},
      {{"name", ""}},
      {{"name", std::string(121, 'a')}},
      {{"price", -1}},
      {{"stock_quantity", "many"}},
      {{"stock_quantity", 2.5}},
      {{"stock_quantity", 1e12}},
      {{"reserved_stock", -1}},
      {{"sizes", "S"}},
      {{"sizes", {{{"id", 51}}}}},
      {{"colors", {{{"id", 61}, {"name", "a"}, {"price", 0}, {"stock_quantity", "x"}}}}},
      {{"image", 3}},
      {{"active", "yes"}},
      {{"barcode", std::string(65, '1')}},
  };
  for (const auto& change : broken) {
    Json entry = base;
    if (change.is_object()) {
      entry.update(change);
    } else {
      // The case that is not an object cannot be merged, so it stands in for the whole entry.
      entry = change;
    }
    // A bad entry is answered with false and not with an exception, so a caller can go on to the
    // next one.
    EXPECT_FALSE(upsertProduct(db(), entry)) << change.dump();
  }
  EXPECT_EQ(db().value("SELECT name FROM products WHERE remote_id = 5"), "منتج 5");
  // An entry with a bad size or colour must be refused before the variants are touched, or size 51
  // would have been switched off.
  EXPECT_EQ(number("SELECT active FROM variants WHERE remote_id = 51"), 1);
  EXPECT_EQ(number("SELECT count(*) FROM products"), 1);
}

}  // namespace
}  // namespace qasirola::platform::testing
