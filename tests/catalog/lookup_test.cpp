#include <gtest/gtest.h>

#include "catalog/lookup.h"
#include "catalog/products.h"
#include "catalog/variants.h"
#include "catalog_fixture.h"

namespace qasirola::catalog {
namespace {

using testing::CatalogTest;

class FindByCodeTest : public CatalogTest {
 protected:
  // What a code finds: "product" or "product/variant" by name, or "" for nothing.
  std::string found(const std::string& code) {
    const auto match = findByCode(*db, code);
    if (!match) return "";
    std::string out = match->product["name"];
    if (match->variant) out += "/" + (*match->variant)["name"].get<std::string>();
    return out;
  }
  std::string variant(const std::string& productId, const std::string& name, const std::string& barcode) {
    return saveVariant(ownerCtx(), {std::nullopt, productId, "size", name, 0, barcode, true, 0});
  }
};

TEST_F(FindByCodeTest, TypedAndScannedFormsOfACodeFindTheProduct) {
  product("حليب", "6111234567890");
  ProductInput bySku;
  bySku.name = "أرز";
  bySku.price = 100;
  bySku.sku = "RIZ-5";
  saveProduct(ownerCtx(), bySku);
  product("مفاتيح", "1234567890");

  const struct {
    const char* code;
    const char* expected;
  } cases[] = {
      {"6111234567890", "حليب"},
      {" \u200e6111234567890\n", "حليب"},
      {"\u0666\u0661\u0661\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669\u0660", "حليب"},
      {"\u06f6\u06f1\u06f1\u06f1\u06f2\u06f3\u06f4\u06f5\u06f6\u06f7\u06f8\u06f9\u06f0", "حليب"},
      {"&é\"'(-è_çà", "مفاتيح"},  // an AZERTY scanner without Shift
      {"RIZ-5", "أرز"},           // the SKU when no barcode matches
      {"RIZ", ""},
      {"611123456789", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(found(c.code), c.expected) << c.code;
}

TEST_F(FindByCodeTest, VariantsComeFirstAndArchivingHidesWhatItShould) {
  const auto shirt = product("قميص", "5000");
  variant(shirt, "XL", "5001");
  EXPECT_EQ(found("5001"), "قميص/XL");
  EXPECT_EQ(found("5000"), "قميص");

  // A variant of an archived product hides an active product with the same code.
  const auto old = product("قديم");
  variant(old, "M", "6001");
  archiveProduct(ownerCtx(), old);
  // Saving refuses a code an active variant has; a catalogue from the platform may still bring one.
  const auto fresh = product("جديد");
  db->run("UPDATE products SET barcode = '6001' WHERE id = ?", store::Params::array({fresh}));
  EXPECT_EQ(found("6001"), "");

  // An archived variant does not, and an archived product is not found by its own code.
  const auto hat = product("قبعة");
  const auto gone = variant(hat, "L", "7001");
  archiveVariant(ownerCtx(), gone);
  product("شمسية", "7001");
  EXPECT_EQ(found("7001"), "شمسية");
  archiveProduct(ownerCtx(), shirt);
  EXPECT_EQ(found("5000"), "");

  // Two variants with one barcode: the lookup gives one of them.
  const auto sock = product("جوارب");
  variant(sock, "S", "8001");
  variant(sock, "M", "8001");
  const auto both = found("8001");
  EXPECT_TRUE(both == "جوارب/S" || both == "جوارب/M") << both;
}

TEST_F(FindByCodeTest, TheMatchCarriesTheWholeRows) {
  const auto shirt = product("قميص");
  const auto xl = saveVariant(ownerCtx(), {std::nullopt, shirt, "size", "XL", 250, "5001", true, 0});
  const auto match = findByCode(*db, "5001");
  ASSERT_TRUE(match);
  EXPECT_EQ(match->product["id"], shirt);
  EXPECT_EQ(match->product["price"], 1000);
  EXPECT_EQ(match->product["track_stock"], 1);
  ASSERT_TRUE(match->variant);
  EXPECT_EQ((*match->variant)["id"], xl);
  EXPECT_EQ((*match->variant)["price_delta"], 250);
  EXPECT_EQ((*match->variant)["kind"], "size");
}

}  // namespace
}  // namespace qasirola::catalog
