/*
 * Checks what a label print request returns and what it writes back to the catalogue. Each request
 * names a product and perhaps one of its variants, and the answer carries the name, price, barcode
 * and stock found in the database. An item without a barcode gets an in-store EAN-13 that is
 * saved, so that step needs a permission which plain printing does not. Requests that are empty,
 * too long or name something unusable are refused as a whole.
 */
#include <gtest/gtest.h>

#include "catalog/ean13.h"
#include "catalog/label_items.h"
#include "catalog/products.h"
#include "catalog/variants.h"
#include "catalog_fixture.h"

namespace qasirola::catalog {
namespace {

using testing::CatalogTest;
using testing::refusal;

using LabelItemsTest = CatalogTest;

// The length test comes first, so the later reads of positions 0 and 12 stay within the string.
bool isStoreEan13(const std::string& code) {
  return code.size() == 13 && code[0] == '2' && ean13CheckDigit(code.substr(0, 12)) == code[12];
}

TEST_F(LabelItemsTest, NamesPricesAndStockComeFromTheCatalogue) {
  const auto tea = product("شاي", "6111000000011", 7);
  const auto shirt = product("قميص", "6111000000028");
  const auto xl = saveVariant(ownerCtx(), {std::nullopt, shirt, "size", "XL", 250, "5001", true, 3});

  const auto items = labelItems(ctxFor(cashier), {{tea, std::nullopt}, {shirt, xl}});
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]["name"], "شاي");
  EXPECT_EQ(items[0]["price"], 1000);
  EXPECT_EQ(items[0]["barcode"], "6111000000011");
  EXPECT_EQ(items[0]["qty"], 7);
  EXPECT_TRUE(items[0]["variantId"].is_null());
  EXPECT_EQ(items[1]["name"], "قميص · XL");
  // The variant's supplement is added to the product's price: 1000 + 250.
  EXPECT_EQ(items[1]["price"], 1250);
  EXPECT_EQ(items[1]["barcode"], "5001");
  EXPECT_EQ(items[1]["qty"], 3);
}

TEST_F(LabelItemsTest, MissingBarcodesAreGeneratedDistinctAndStoredOnlyWithThePermission) {
  const auto tea = product("شاي");
  const auto sugar = product("سكر");
  const auto shirt = product("قميص", "6111000000028");
  const auto red = saveVariant(ownerCtx(), {std::nullopt, shirt, "color", "أحمر", 0, std::nullopt, true, 0});

  EXPECT_EQ(refusal([&] { labelItems(ctxFor(cashier), {{tea, std::nullopt}}); }).code(), "forbidden");
  // The refusal must also leave the product without a code.
  EXPECT_TRUE((*getProduct(*db, tea))["barcode"].is_null());

  // Codes built from a millisecond clock alone could repeat within one call, so three are
  // requested together. The shirt has a barcode of its own, yet its red variant still gets a
  // separate one.
  const auto items = labelItems(ownerCtx(), {{tea, std::nullopt}, {sugar, std::nullopt}, {shirt, red}});
  const std::string teaCode = items[0]["barcode"], sugarCode = items[1]["barcode"], redCode = items[2]["barcode"];
  for (const auto& code : {teaCode, sugarCode, redCode}) EXPECT_TRUE(isStoreEan13(code)) << code;
  EXPECT_NE(teaCode, sugarCode);
  EXPECT_NE(sugarCode, redCode);
  EXPECT_EQ((*getProduct(*db, tea))["barcode"], teaCode);
  EXPECT_EQ(db->value("SELECT barcode FROM variants WHERE id = ?", store::Params::array({red})), redCode);
  // A second printing keeps the stored codes, and then needs no permission.
  EXPECT_EQ(labelItems(ctxFor(cashier), {{tea, std::nullopt}})[0]["barcode"], teaCode);
}

TEST_F(LabelItemsTest, UnknownArchivedEmptyOrTooManyItemsAreRefused) {
  const auto tea = product("شاي", "6111000000011");
  const auto other = product("قميص");
  const auto red = saveVariant(ownerCtx(), {std::nullopt, other, "color", "أحمر", 0, "77", true, 0});
  archiveProduct(ownerCtx(), product("قديم", "6111000000035"));
  // The id was passed straight to archiveProduct, so it is read back by name; archiving keeps the
  // row.
  const auto old = db->value("SELECT id FROM products WHERE name = 'قديم'").get<std::string>();

  EXPECT_EQ(refusal([&] { labelItems(ownerCtx(), {}); }).code(), "invalid");
  EXPECT_EQ(refusal([&] { labelItems(ownerCtx(), {{"nope", std::nullopt}}); }).code(), "invalid");
  EXPECT_EQ(refusal([&] { labelItems(ownerCtx(), {{old, std::nullopt}}); }).code(), "invalid");
  // A variant named under another product's id.
  EXPECT_EQ(refusal([&] { labelItems(ownerCtx(), {{tea, red}}); }).code(), "invalid");
  // Repeating one item is allowed and is not merged: the maximum number of copies gives that many
  // labels, and one more is refused.
  const std::vector<LabelRequest> many(LABEL_ITEMS_MAX + 1, {tea, std::nullopt});
  EXPECT_EQ(refusal([&] { labelItems(ownerCtx(), many); }).code(), "invalid");
  EXPECT_EQ(labelItems(ownerCtx(), std::vector<LabelRequest>(LABEL_ITEMS_MAX, {tea, std::nullopt})).size(),
            LABEL_ITEMS_MAX);
}

}  // namespace
}  // namespace qasirola::catalog
