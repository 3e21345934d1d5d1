/*
 * Exercises the catalogue's write and list functions against the fixture's database: tests save or
 * archive products, categories and variants, then read the rows back through getProduct, the list
 * functions or plain SQL. Writes take a context from ownerCtx or ctxFor, which carries the acting
 * user and, where given, an approving user and a time. Expected failures run inside refusal, which
 * hands back the error so its message or code can be compared. ProductsTest starts each case with
 * no products and checks the rules of saving, while ListProductsTest seeds one fixed catalogue and
 * checks searching, filtering and ordering over it.
 */
#include <gtest/gtest.h>

#include "catalog/categories.h"
#include "catalog/product_list.h"
#include "catalog/products.h"
#include "catalog/variants.h"
#include "catalog_fixture.h"

namespace qasirola::catalog {
namespace {

using testing::CatalogTest;
using testing::refusal;

using ProductsTest = CatalogTest;

// Keeps the order of the rows, so comparing its result checks the sorting as well as which rows
// came back.
std::vector<std::string> names(const std::vector<store::Row>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r["name"]);
  return out;
}

TEST_F(ProductsTest, ANewProductTakesTheDefaultsAndItsOpeningQuantityAtItsCost) {
  ProductInput input;
  // Markup in a name is stored as typed; only the outer spaces go.
  input.name = "  <img src=x onerror=alert(1)>  ";
  input.price = 1250;
  input.cost = 800;
  // A barcode of spaces alone is trimmed and stored as null, not as blank text.
  input.barcode = "  ";
  input.sku = " REF-1 ";
  // A fractional opening quantity is cut, not rounded: 7.9 becomes a movement of 7, where rounding
  // would give 8.
  input.openingQty = 7.9;
  const auto id = saveProduct(ownerCtx(), input);

  const auto p = *getProduct(*db, id);
  EXPECT_EQ(p["name"], "<img src=x onerror=alert(1)>");
  EXPECT_EQ(p["origin"], "local");
  EXPECT_TRUE(p["barcode"].is_null());
  EXPECT_EQ(p["sku"], "REF-1");
  EXPECT_EQ(p["tax_rate"], 0);
  EXPECT_EQ(p["track_stock"], 1);
  EXPECT_EQ(p["unit"], "piece");
  EXPECT_EQ(p["favorite"], 0);
  EXPECT_EQ(p["sellable"], 1);
  EXPECT_EQ(p["active"], 1);
  // ownerCtx() without a time stamps rows with this fixed instant, which the later tests rely on
  // too.
  EXPECT_EQ(p["created_at"], "2026-03-01T10:00:00.000Z");

  // The query has no filter and relies on the opening movement being the only one in the database
  // so far.
  const auto m = *db->get("SELECT * FROM stock_movements");
  EXPECT_EQ(m["kind"], "opening");
  EXPECT_EQ(m["delta"], 7);
  EXPECT_EQ(m["unit_cost"], 800);
  EXPECT_EQ(m["user_id"], owner.id);
  EXPECT_EQ(m["sync_state"], "local");
  EXPECT_EQ(qty(id), 7);
  // Product changes are not journalled.
  EXPECT_EQ(count("SELECT count(*) FROM journal"), 0);

  // The input still asks for 7.9 opening units. With tracking off no movement is written, so the
  // count stays at 1, yet the stock item row is created all the same. The save also shows that two
  // products may share the SKU REF-1.
  input.trackStock = false;
  const auto untracked = saveProduct(ownerCtx(), input);
  EXPECT_EQ(count("SELECT count(*) FROM stock_movements"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM stock_items WHERE item_key = 'p:" + untracked + "'"), 1);
}

TEST_F(ProductsTest, UpdatingReplacesTheFormFieldsAndKeepsWhatIsLeftOut) {
  ProductInput input;
  input.name = "قهوة";
  input.price = 2000;
  input.cost = 1200;
  input.taxRate = 2000;
  input.favorite = true;
  // The image is an optional inside an optional: the outer one tells whether the field was given,
  // the inner one whether it holds a picture. Leaving it out keeps the old picture, while giving
  // an empty inner value removes it.
  input.image = std::optional<std::string>("https://cdn.example/coffee.png");
  input.categoryId = saveCategory(ownerCtx(), {std::nullopt, "مشروبات", "#2563eb", std::nullopt});
  input.openingQty = 5;
  const auto id = saveProduct(ownerCtx(), input);

  // Only id, name and price are set here. Cost, tax rate, favourite and image keep their stored
  // values, but the category does not: leaving it out clears it.
  ProductInput change;
  change.id = id;
  change.name = "قهوة ممتازة";
  change.price = 2500;
  // A later time than the first save, so that updated_at can be seen to move while created_at
  // stays.
  saveProduct(ctxFor(owner, std::nullopt, "2026-03-02T08:00:00.000Z"), change);
  auto p = *getProduct(*db, id);
  EXPECT_EQ(p["name"], "قهوة ممتازة");
  EXPECT_EQ(p["price"], 2500);
  EXPECT_TRUE(p["category_id"].is_null());  // not given: uncategorised
  EXPECT_EQ(p["cost"], 1200);
  EXPECT_EQ(p["tax_rate"], 2000);
  EXPECT_EQ(p["favorite"], 1);
  EXPECT_EQ(p["image"], "https://cdn.example/coffee.png");
  EXPECT_EQ(p["updated_at"], "2026-03-02T08:00:00.000Z");
  EXPECT_EQ(p["created_at"], "2026-03-01T10:00:00.000Z");

  change.image = std::optional<std::string>();  // an explicit null clears the picture
  change.sellable = false;
  change.openingQty = 50;  // only for new products
  saveProduct(ownerCtx(), change);
  p = *getProduct(*db, id);
  EXPECT_TRUE(p["image"].is_null());
  EXPECT_EQ(p["sellable"], 0);
  // Still the 5 units of the first save: the 50 given with the update wrote no stock.
  EXPECT_EQ(qty(id), 5);
}

TEST_F(ProductsTest, SavingValidatesNamePriceAndBarcodeBeforeWriting) {
  const auto bread = product("خبز", "611000000001");
  // The braces fill the variant's fields in order: id (empty for a new one), product, kind, name,
  // price difference, barcode, stock tracking and opening quantity.
  const auto variant = saveVariant(ownerCtx(), {std::nullopt, bread, "size", "كبير", 0, "611000000002", true, 0});
  const auto archived = product("قديم", "611000000003");
  archiveProduct(ownerCtx(), archived);

  ProductInput input;
  input.name = " ";
  // The price is valid, so the refusal can only come from the blank name.
  input.price = 100;
  EXPECT_STREQ(refusal([&] { saveProduct(ownerCtx(), input); }).what(), "اسم المنتج مطلوب.");
  input.name = "حليب";
  // A negative price and a missing one are refused with the same message.
  for (const auto price : {std::optional<std::int64_t>(-1), std::optional<std::int64_t>()}) {
    input.price = price;
    EXPECT_STREQ(refusal([&] { saveProduct(ownerCtx(), input); }).what(), "ثمن البيع غير صالح.");
  }
  input.price = 100;
  // The barcode is trimmed before it is looked up, so surrounding spaces do not let a duplicate
  // through.
  input.barcode = " 611000000001 ";
  EXPECT_STREQ(refusal([&] { saveProduct(ownerCtx(), input); }).what(), "هذا الباركود مستعمل لمنتج آخر.");

  // A product may not take the barcode of one of its own variants, but keeps its own.
  ProductInput same;
  // With an id set this is an update, and the product's own row must be left out of the duplicate
  // check. Its variants are not left out, which is why the first attempt fails and the second
  // passes.
  same.id = bread;
  same.name = "خبز";
  same.price = 100;
  same.barcode = "611000000002";
  EXPECT_STREQ(refusal([&] { saveProduct(ownerCtx(), same); }).what(), "هذا الباركود مستعمل لمنتج آخر.");
  same.barcode = "611000000001";
  EXPECT_NO_THROW(saveProduct(ownerCtx(), same));

  // Archived products and variants free their barcodes.
  input.barcode = "611000000003";
  // The input has no id, so this save and the one below each add a new product.
  EXPECT_NO_THROW(saveProduct(ownerCtx(), input));
  archiveVariant(ownerCtx(), variant);
  input.barcode = "611000000002";
  EXPECT_NO_THROW(saveProduct(ownerCtx(), input));
  // Two products from the setup and two from the accepted saves. The refused saves left no row,
  // and the archived product still counts because archiving keeps its row.
  EXPECT_EQ(count("SELECT count(*) FROM products"), 4);
}

TEST_F(ProductsTest, CatalogueChangesNeedTheProductsPermissionOrAnApproval) {
  const auto id = product("شاي");
  ProductInput input;
  input.name = "قهوة";
  input.price = 100;
  // Permission refusals are compared by code, so their wording can change without breaking these
  // checks.
  const auto refused = refusal([&] { saveProduct(ctxFor(cashier), input); });
  EXPECT_EQ(refused.code(), "forbidden");
  EXPECT_EQ(refusal([&] { archiveProduct(ctxFor(cashier), id); }).code(), "forbidden");
  EXPECT_EQ(refusal([&] { saveCategory(ctxFor(cashier), {std::nullopt, "فئة", std::nullopt, std::nullopt}); }).code(),
            "forbidden");
  EXPECT_EQ(refusal([&] {
              saveVariant(ctxFor(cashier), {std::nullopt, id, "color", "أحمر", 0, std::nullopt, true, 0});
            }).code(),
            "forbidden");
  // The same cashier and input as the first refusal; only the manager passed as approver makes the
  // difference.
  EXPECT_NO_THROW(saveProduct(ctxFor(cashier, manager), input));
  // Anyone may mark a favourite.
  toggleFavorite(ctxFor(cashier), id);
  EXPECT_EQ((*getProduct(*db, id))["favorite"], 1);
  // Each call flips the stored flag, so a second one brings it back to 0.
  toggleFavorite(ctxFor(cashier), id);
  EXPECT_EQ((*getProduct(*db, id))["favorite"], 0);
}

TEST_F(ProductsTest, CategoriesGoLastAndArchivingOneLeavesItsProductsActiveAndUncategorised) {
  EXPECT_STREQ(refusal([&] { saveCategory(ownerCtx(), {std::nullopt, "  ", std::nullopt, std::nullopt}); }).what(),
               "اسم الفئة مطلوب.");
  const auto drinks = saveCategory(ownerCtx(), {std::nullopt, " مشروبات ", "#ff0000", std::nullopt});
  const auto sweets = saveCategory(ownerCtx(), {std::nullopt, "حلويات", std::nullopt, std::nullopt});
  // An explicit sort of 0 puts this category first although it was created last. The two saved
  // without a sort follow in the order they were added.
  const auto bread = saveCategory(ownerCtx(), {std::nullopt, "خبز", std::nullopt, 0});
  EXPECT_EQ(names(listCategories(*db)), (std::vector<std::string>{"خبز", "مشروبات", "حلويات"}));
  saveCategory(ownerCtx(), {drinks, "مشروبات باردة", std::nullopt, std::nullopt});
  // After a rename that leaves the sort out it reads 0, the same value bread was given, and bread
  // still comes before it.
  const auto renamed = listCategories(*db)[1];
  EXPECT_EQ(renamed["name"], "مشروبات باردة");
  EXPECT_EQ(renamed["sort"], 0);

  ProductInput input;
  input.name = "عصير";
  input.price = 500;
  input.categoryId = sweets;
  const auto juice = saveProduct(ownerCtx(), input);
  // Archiving the category also empties category_id on its products, so the juice does not keep
  // pointing at a category that is no longer listed.
  archiveCategory(ownerCtx(), sweets);
  EXPECT_EQ(names(listCategories(*db)), (std::vector<std::string>{"خبز", "مشروبات باردة"}));
  const auto p = *getProduct(*db, juice);
  EXPECT_EQ(p["active"], 1);
  EXPECT_TRUE(p["category_id"].is_null());
  (void)bread;
}

TEST_F(ProductsTest, VariantsKeepTheirKindAndListColoursBeforeSizes) {
  const auto shirt = product("قميص");
  EXPECT_STREQ(refusal([&] { saveVariant(ownerCtx(), {std::nullopt, shirt, "size", " ", 0, std::nullopt, true, 0}); }).what(),
               "اسم الخيار مطلوب.");
  // Created before the colours, so that finding it last in the list proves the ordering by kind
  // and not by creation.
  const auto xl = saveVariant(ownerCtx(), {std::nullopt, shirt, "size", "XL", 500, " 7001 ", true, 4});
  // Price difference, barcode and tracking are all left out. Its quantity later reads 0 and not
  // null, which shows that tracking is on by default.
  saveVariant(ownerCtx(), {std::nullopt, shirt, "color", "أحمر", std::nullopt, std::nullopt, std::nullopt, 0});
  // Opening units are given but tracking is off, so the list reports no quantity instead of 3.
  saveVariant(ownerCtx(), {std::nullopt, shirt, "color", "أزرق", 0, std::nullopt, false, 3});
  const auto gone = saveVariant(ownerCtx(), {std::nullopt, shirt, "size", "S", 0, std::nullopt, true, 0});
  archiveVariant(ownerCtx(), gone);

  auto list = listVariants(*db, shirt);
  EXPECT_EQ(names(list), (std::vector<std::string>{"أحمر", "أزرق", "XL"}));
  EXPECT_EQ(list[0]["qty"], 0);
  EXPECT_TRUE(list[1]["qty"].is_null());  // not tracked
  EXPECT_EQ(list[2]["qty"], 4);
  EXPECT_EQ(list[2]["barcode"], "7001");
  EXPECT_EQ(list[2]["price_delta"], 500);
  // The opening quantity of a variant moves its own item only, at no cost.
  EXPECT_EQ(qty(shirt), 0);
  EXPECT_EQ(db->value("SELECT unit_cost FROM stock_movements WHERE variant_id = ?", store::Params::array({xl})), 0);

  // Kind and product never change; the rest is replaced, with the defaults for what is left out.
  saveVariant(ownerCtx(), {xl, "other", "color", "XXL", std::nullopt, "", std::nullopt, 99});
  const auto v = *db->get("SELECT * FROM variants WHERE id = ?", store::Params::array({xl}));
  EXPECT_EQ(v["kind"], "size");
  EXPECT_EQ(v["product_id"], shirt);
  EXPECT_EQ(v["name"], "XXL");
  EXPECT_EQ(v["price_delta"], 0);
  EXPECT_TRUE(v["barcode"].is_null());
  EXPECT_EQ(qty(shirt, xl), 4);

  EXPECT_STREQ(
      refusal([&] { saveVariant(ownerCtx(), {std::nullopt, "missing", "size", "M", 0, std::nullopt, true, 0}); }).what(),
      "المنتج غير موجود.");
}

// Seeds one catalogue whose names, times, thresholds and barcodes are chosen to tell the filters
// apart. Changing a seeded value shifts the expected lists in several tests.
class ListProductsTest : public CatalogTest {
 protected:
  void SetUp() override {
    // The base setup has to run first, since the saves below already use its users and database.
    CatalogTest::SetUp();
    cat = saveCategory(ownerCtx(), {std::nullopt, "ألبان", "#00ff00", std::nullopt});
    // Reads cat by reference, so the category must be saved before the first call. Each product
    // gets its own creation time, which the orderings by age depend on.
    auto add = [&](std::string name, std::optional<std::string> barcode, std::optional<std::string> sku,
                   std::string at, bool tracked, std::int64_t low, double opening, bool favorite) {
      ProductInput input;
      input.name = std::move(name);
      input.price = 100;
      input.barcode = std::move(barcode);
      input.sku = std::move(sku);
      input.trackStock = tracked;
      input.lowStock = low;
      input.openingQty = opening;
      input.favorite = favorite;
      input.categoryId = cat;
      return saveProduct(ctxFor(owner, std::nullopt, at), input);
    };
    // Holds 3 units against a threshold of 5, so it counts as low; the butter below holds 10
    // against 0 and does not.
    milk = add("Milk 1L", "6110000000011", "LAIT-100%", "2026-01-02T00:00:00.000Z", true, 5, 3, false);
    butter = add("beurre", "6110000000028", std::nullopt, "2026-01-01T00:00:00.000Z", true, 0, 10, true);
    // A threshold of 100 with tracking off: it would be low at once if tracking were not checked.
    // It shares its creation time with the cheese, which makes the two a tie when sorting by age.
    bag = add("Bag", std::nullopt, "sac_1", "2026-01-03T00:00:00.000Z", false, 100, 0, false);
    cheese = add("Cheese", std::nullopt, std::nullopt, "2026-01-03T00:00:00.000Z", true, 0, 0, false);
    old = add("Milk powder", std::nullopt, std::nullopt, "2026-01-04T00:00:00.000Z", true, 0, 0, false);
    archiveProduct(ownerCtx(), old);
    saveVariant(ownerCtx(), {std::nullopt, cheese, "size", "500g", 0, "7770001", true, 0});
    // Archived but still in the table, so a search for its barcode and the variant count can be
    // seen to treat it differently.
    const auto gone = saveVariant(ownerCtx(), {std::nullopt, cheese, "size", "1kg", 0, "7770002", true, 0});
    archiveVariant(ownerCtx(), gone);
  }

  std::vector<std::string> list(ProductFilter filter) { return names(listProducts(*db, filter)); }

  std::string cat, milk, butter, bag, cheese, old;
};

TEST_F(ListProductsTest, SearchMatchesNamesAndSkusInsideButBarcodesOnlyWhole) {
  using V = std::vector<std::string>;
  const struct {
    const char* search;
    V expected;
  } cases[] = {
      {"  milk ", V{"Milk 1L"}},     // trimmed, Latin letters without case
      {"EUR", V{"beurre"}},          // inside the name
      {"lait-", V{"Milk 1L"}},       // inside the SKU
      {"100%", V{"Milk 1L"}},        // % is a character, not a wildcard
      {"_", V{"Bag"}},               // and so is _
      {"6110000000028", V{"beurre"}},
      {"611000000002", V{}},         // part of a barcode finds nothing
      {"7770001", V{"Cheese"}},      // a variant's barcode
      {"7770002", V{"Cheese"}},      // archived variants included
      {"777000", V{}},
      {"powder", V{}},               // archived product
      {"   ", V{"beurre", "Bag", "Cheese", "Milk 1L"}},
  };
  // A new filter for each case, so nothing carries over; the search text is printed when a case
  // fails.
  for (const auto& c : cases) {
    ProductFilter filter;
    filter.search = c.search;
    EXPECT_EQ(list(filter), c.expected) << c.search;
  }
  ProductFilter inactive;
  inactive.search = "powder";
  // The same search finds nothing without this flag, as the product is archived.
  inactive.includeInactive = true;
  EXPECT_EQ(list(inactive), V{"Milk powder"});
}

TEST_F(ListProductsTest, FiltersOrdersAndStockFigures) {
  using V = std::vector<std::string>;
  ProductFilter filter;
  // Favourites first, then by name without case.
  EXPECT_EQ(list(filter), (V{"beurre", "Bag", "Cheese", "Milk 1L"}));
  // Cheese and Bag were created at the same instant, and the one inserted later comes first.
  // Favourites get no precedence here: the favourite butter is last because it is the oldest.
  filter.sort = "recent";
  EXPECT_EQ(list(filter), (V{"Cheese", "Bag", "Milk 1L", "beurre"}));
  // The exact reverse of the recent order, including the tie between Bag and Cheese.
  filter.sort = "old";
  EXPECT_EQ(list(filter), (V{"beurre", "Milk 1L", "Bag", "Cheese"}));
  // The sort is still by oldest, so the single row left is the butter.
  filter.limit = 0;  // clamped to 1
  EXPECT_EQ(list(filter), (V{"beurre"}));

  ProductFilter low;
  low.lowStock = true;  // 3 ≤ 5 and 0 ≤ 0; the untracked bag is never low
  EXPECT_EQ(list(low), (V{"Cheese", "Milk 1L"}));
  ProductFilter favorites;
  favorites.favorites = true;
  EXPECT_EQ(list(favorites), (V{"beurre"}));
  ProductFilter tracked;
  tracked.trackedOnly = true;
  EXPECT_EQ(list(tracked), (V{"beurre", "Cheese", "Milk 1L"}));
  ProductFilter one;
  // Filters combine: the row must match both the id and the category.
  one.id = bag;
  one.categoryId = cat;
  const auto rows = listProducts(*db, one);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0]["qty"].is_null());
  EXPECT_EQ(rows[0]["category_name"], "ألبان");
  EXPECT_EQ(rows[0]["category_color"], "#00ff00");
  EXPECT_EQ(rows[0]["remote_reserved"], 0);
  ProductFilter withVariants;
  withVariants.id = cheese;
  // The cheese has two variants in the table, but the archived one is not counted.
  EXPECT_EQ(listProducts(*db, withVariants)[0]["variant_count"], 1);
  EXPECT_EQ(listProducts(*db, withVariants)[0]["qty"], 0);
  ProductFilter otherCategory;
  // All the seeded products belong to cat, so nothing may match here.
  otherCategory.categoryId = "none";
  EXPECT_TRUE(list(otherCategory).empty());
}

}  // namespace
}  // namespace qasirola::catalog
