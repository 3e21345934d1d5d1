/*
 * Checks that an import of product rows is all or nothing, and that an export can be fed back in.
 * Rows are numbered from 1 and checked against both the shop and the earlier rows; bad ones come
 * back in a report, while a missing permission or a file outside the size bounds is thrown as a
 * refusal. A dry run reports the same counts and errors but writes nothing. The tests prove this
 * by counting the rows of the tables an import touches, before and after.
 */
#include <gtest/gtest.h>

#include "catalog/categories.h"
#include "catalog/product_export.h"
#include "catalog/product_import.h"
#include "catalog/text_limits.h"
#include "catalog/variants.h"
#include "catalog_fixture.h"
#include "store/journal.h"

namespace qasirola::catalog {
namespace {

using testing::CatalogTest;
using testing::refusal;

class ProductImportTest : public CatalogTest {
 protected:
  ImportReport import(const std::vector<ImportRow>& rows, bool dryRun = false) {
    return importProducts(ownerCtx(), rows, dryRun);
  }
  // Everything an import writes.
  std::int64_t written() {
    // One sum over these tables is enough to notice an added row, though not a changed one. Users
    // are left out, so a shop fresh from SetUp counts 0.
    return count("SELECT (SELECT count(*) FROM products) + (SELECT count(*) FROM variants) + "
                 "(SELECT count(*) FROM categories) + (SELECT count(*) FROM stock_movements) + "
                 "(SELECT count(*) FROM stock_items) + (SELECT count(*) FROM journal)");
  }
};

// A row that passes as it stands, so a test can spoil a single cell and know which one caused the
// error. Its quantity of 3 also makes an opening stock movement unless the test clears it.
ImportRow good(std::string name, std::string barcode = "") {
  ImportRow row;
  row.name = std::move(name);
  row.price = "10";
  row.barcode = std::move(barcode);
  row.quantity = "3";
  return row;
}

// The row's name is the product's name, which ties the variant to its product. Price and quantity
// stay empty, and that is accepted when the product has a line of its own.
ImportRow variantOf(std::string product, std::string kind, std::string name) {
  ImportRow row;
  row.name = std::move(product);
  row.variantKind = std::move(kind);
  row.variantName = std::move(name);
  return row;
}

TEST_F(ProductImportTest, EachBadLineIsRefusedWithTheFormsMessageAndNothingIsWritten) {
  product("Sucre Atlas", "6110000000001");
  const auto shopProduct = product("Gilet");
  VariantInput shopVariant;
  shopVariant.productId = shopProduct;
  shopVariant.kind = "size";
  shopVariant.name = "M";
  shopVariant.barcode = "VAR-1";
  saveVariant(ownerCtx(), shopVariant);
  // Counted after the shop's own products and variant are saved, so the comparison below sees only
  // what the import does.
  const auto before = written();

  struct Case {
    const char* what;
    std::function<void(ImportRow&)> spoil;
    std::string message;
  };
  // Takes a pointer to a member of ImportRow and the text to put there. The inner lambda copies
  // both because it is stored in the table and runs after this call has ended.
  auto with = [](auto field, std::string text) { return [field, text](ImportRow& r) { r.*field = text; }; };
  const Case cases[] = {
      {"blank name", with(&ImportRow::name, "  "), "اسم المنتج مطلوب."},
      {"name too long", with(&ImportRow::name, std::string(121, 'x')), std::string(NAME_TOO_LONG)},
      {"blank price", with(&ImportRow::price, ""), "ثمن البيع غير صالح."},
      {"price not a number", with(&ImportRow::price, "12 DH"), "ثمن البيع غير صالح."},
      {"negative price", with(&ImportRow::price, "-5"), "ثمن البيع غير صالح."},
      {"cost not a number", with(&ImportRow::cost, "abc"), "التكلفة غير صالحة."},
      {"tax over 100 %", with(&ImportRow::taxRate, "150%"), "نسبة الضريبة غير صالحة."},
      {"fractional quantity", with(&ImportRow::quantity, "2,5"), "الكمية الافتتاحية غير صالحة."},
      {"negative threshold", with(&ImportRow::lowStock, "-1"), "حد التنبيه غير صالح."},
      {"barcode too long", with(&ImportRow::barcode, std::string(65, '7')), std::string(CODE_TOO_LONG)},
      {"barcode of a shop product", with(&ImportRow::barcode, " 6110000000001 "), "هذا الباركود مستعمل لمنتج آخر."},
      {"barcode of a shop variant", with(&ImportRow::barcode, "VAR-1"), "هذا الباركود مستعمل لمنتج آخر."},
      {"barcode earlier in the file", with(&ImportRow::barcode, "B-1"), "هذا الباركود مكرر في الملف (السطر 1)."},
      {"name of a shop product", with(&ImportRow::name, "sucre atlas"), "يوجد منتج بهذا الاسم في المحل."},
      {"name earlier in the file", with(&ImportRow::name, " THé  "), "هذا المنتج مكرر في الملف (السطر 1)."},
      {"unknown variant kind", [](ImportRow& r) { r = variantOf("Thé", "matière", "Coton"); }, "نوع الخيار غير معروف."},
      {"variant without a name", [](ImportRow& r) { r = variantOf("Thé", "لون", ""); }, "اسم الخيار مطلوب."},
      {"variant supplement not a number",
       [](ImportRow& r) {
         r = variantOf("Thé", "size", "L");
         r.priceDelta = "+x";
       },
       "فرق الثمن غير صالح."},
      {"variant barcode of a shop variant",
       [](ImportRow& r) {
         r = variantOf("Thé", "size", "L");
         r.barcode = "VAR-1";
       },
       "هذا الباركود مستعمل لمنتج آخر."},
      {"variant twice", [](ImportRow& r) { r = variantOf("thé", "color", "Rouge"); }, "هذا الخيار مكرر في الملف (السطر 2)."},
  };
  for (const auto& c : cases) {
    // A new row for each case keeps the damage of one case out of the next. Its barcode B-2
    // differs from the first line's, so it adds no error of its own.
    ImportRow bad = good("Café", "B-2");
    c.spoil(bad);
    const std::vector<ImportRow> rows = {good("Thé", "B-1"), variantOf("Thé", "لون", "rouge"), bad};
    // The dry run goes first and leaves the shop as it was, so the real run meets the same data
    // and must give the same error.
    for (const bool dryRun : {true, false}) {
      const auto report = import(rows, dryRun);
      EXPECT_FALSE(report.written) << c.what;
      ASSERT_EQ(report.errorCount, 1) << c.what;
      EXPECT_EQ(report.errors.at(0).row, 3) << c.what;
      EXPECT_EQ(report.errors.at(0).message, c.message) << c.what;
      EXPECT_EQ(written(), before) << c.what;
    }
  }
}

TEST_F(ProductImportTest, AGoodFileIsWrittenInOneGoWithItsOpeningStockAndOneJournalEntry) {
  // Saved beforehand so that the tea's category is matched instead of created; only the other
  // category counts as new.
  const auto boissons = saveCategory(ownerCtx(), {std::nullopt, "Boissons", std::nullopt, std::nullopt});

  ImportRow tea = good("Thé vert", "6111111111116");
  tea.category = " boissons ";  // an existing category, whatever the case of its Latin letters
  tea.price = "1 234,56";
  // In binary, 0.29 × 100 falls just short of 29, so cutting off the fraction would give 28.
  tea.cost = "0.29";
  tea.taxRate = "5,5 %";
  tea.quantity = "12";
  tea.lowStock = "4";
  tea.sku = "TH-1";
  ImportRow shirt = good("T-shirt");
  shirt.category = "ملابس";
  shirt.price = "80";
  shirt.cost = "50";
  // Clears the quantity set by good(), so the T-shirt itself gets no opening movement and its
  // stock stays 0.
  shirt.quantity = "";
  // The lower-case name still has to attach to the T-shirt line above.
  ImportRow red = variantOf("t-shirt", "Couleur", "Rouge");
  red.barcode = "2000000000015";
  red.quantity = "5";
  red.priceDelta = "-2,50";
  ImportRow large = variantOf("T-shirt", "taille", "XL");
  // A product whose first line is one of its variants takes its cells from that line.
  ImportRow cap = variantOf("Casquette", "مقاس", "S");
  cap.category = "ملابس";
  cap.price = "30";
  cap.quantity = "2";

  const auto report = import({tea, shirt, red, large, cap});
  // On failure the first error's message is printed; the check for an empty list avoids reading
  // past its end.
  ASSERT_TRUE(report.written) << (report.errors.empty() ? "" : report.errors[0].message);
  EXPECT_EQ(report.products, 3);
  EXPECT_EQ(report.variants, 3);
  // Two products name the new category, but it is created once.
  EXPECT_EQ(report.categories, 1);
  // Only the tea with 12, the red variant with 5 and the cap's variant with 2 have a quantity.
  EXPECT_EQ(report.movements, 3);

  const auto t = *db->get("SELECT * FROM products WHERE name = 'Thé vert'");
  // Amounts are stored in centimes and rates in basis points: 1 234,56 becomes 123456 and 5,5 %
  // becomes 550.
  EXPECT_EQ(t["price"], 123456);
  EXPECT_EQ(t["cost"], 29);
  EXPECT_EQ(t["tax_rate"], 550);
  EXPECT_EQ(t["low_stock"], 4);
  EXPECT_EQ(t["sku"], "TH-1");
  EXPECT_EQ(t["category_id"], boissons);
  EXPECT_EQ(qty(t["id"]), 12);
  const auto opening = *db->get("SELECT * FROM stock_movements WHERE product_id = ?", store::Params::array({t["id"]}));
  EXPECT_EQ(opening["kind"], "opening");
  EXPECT_EQ(opening["delta"], 12);
  // The opening movement records the product's cost at that time.
  EXPECT_EQ(opening["unit_cost"], 29);

  const auto s = *db->get("SELECT * FROM products WHERE name = 'T-shirt'");
  EXPECT_EQ(qty(s["id"]), 0);
  const auto variants = listVariants(*db, s["id"].get<std::string>());
  ASSERT_EQ(variants.size(), 2u);
  // The French kind in the file is stored under the same key that the variant form uses.
  EXPECT_EQ(variants[0]["kind"], "color");
  EXPECT_EQ(variants[0]["price_delta"], -250);
  EXPECT_EQ(variants[0]["qty"], 5);
  EXPECT_EQ(variants[1]["name"], "XL");
  const auto c = *db->get("SELECT p.*, c.name AS category FROM products p JOIN categories c ON c.id = p.category_id "
                          "WHERE p.name = 'Casquette'");
  EXPECT_EQ(c["category"], "ملابس");
  EXPECT_EQ(c["price"], 3000);
  EXPECT_TRUE(c["barcode"].is_null());
  EXPECT_EQ(qty(c["id"]), 0);  // the quantity on a variant's line is the variant's
  EXPECT_EQ(count("SELECT count(*) FROM categories WHERE name = 'ملابس'"), 1);

  // The whole file makes a single entry, not one per product. The query below relies on that, as
  // it has no filter.
  EXPECT_EQ(count("SELECT count(*) FROM journal"), 1);
  EXPECT_EQ(db->value("SELECT type FROM journal"), "product_import");
  EXPECT_TRUE(store::verifyJournal(*db).ok);

  // The same file again: every product is already in the shop.
  const auto again = import({tea, shirt});
  EXPECT_FALSE(again.written);
  // The tea clashes by both name and barcode but counts once: each line gives one error.
  EXPECT_EQ(again.errorCount, 2);
}

TEST_F(ProductImportTest, ADryRunCountsWithoutWriting) {
  const auto report = import({good("A", "1"), good("B"), variantOf("B", "size", "M")}, true);
  EXPECT_FALSE(report.written);
  EXPECT_EQ(report.products, 2);
  EXPECT_EQ(report.variants, 1);
  // A and B each bring the quantity 3 from good(), and the variant has none.
  EXPECT_EQ(report.movements, 2);
  EXPECT_TRUE(report.errors.empty());
  EXPECT_EQ(written(), 0);
}

TEST_F(ProductImportTest, RefusesCallersAndFilesOutsideItsBounds) {
  EXPECT_EQ(refusal([&] { importProducts(ctxFor(cashier), {good("A")}, false); }).code(), "forbidden");
  EXPECT_EQ(refusal([&] { import({}); }).what(), std::string("الملف لا يحتوي على أي منتج."));
  // Too many rows refuse the whole call, although these identical rows would also be duplicates of
  // each other.
  EXPECT_EQ(refusal([&] { import(std::vector<ImportRow>(IMPORT_ROWS_MAX + 1, good("A"))); }).what(),
            std::string("الملف كبير جداً: 50000 سطر على الأكثر في المرة الواحدة."));

  // Every bad line is counted; only the first ones are listed.
  const auto report = import(std::vector<ImportRow>(IMPORT_ERRORS_LISTED + 50, ImportRow{}));
  EXPECT_EQ(report.errorCount, static_cast<std::int64_t>(IMPORT_ERRORS_LISTED + 50));
  EXPECT_EQ(report.errors.size(), IMPORT_ERRORS_LISTED);
  EXPECT_EQ(written(), 0);
}

TEST_F(ProductImportTest, AnExportImportsBackIntoAnotherShop) {
  ImportRow tea = good("Thé", "611");
  tea.category = "Boissons";
  tea.price = "12.5";
  tea.cost = "8";
  tea.taxRate = "5.5";
  ImportRow shirt = good("Chemise");
  ImportRow blue = variantOf("Chemise", "لون", "أزرق");
  blue.priceDelta = "3";
  blue.barcode = "612";
  blue.quantity = "4";
  ASSERT_TRUE(import({tea, shirt, blue}).written);
  const auto exported = exportProducts(ownerCtx());
  ASSERT_EQ(exported.size(), 3u);
  // By name, each product followed by its variants.
  EXPECT_EQ(exported[1]["variantKind"], "لون");
  // A whole amount is written without decimals, while the price of 1250 centimes below becomes
  // 12.50.
  EXPECT_EQ(exported[1]["priceDelta"], "3");
  EXPECT_EQ(exported[2]["name"], "Thé");
  EXPECT_EQ(exported[2]["price"], "12.50");
  EXPECT_EQ(exported[2]["taxRate"], "5.5");

  std::vector<ImportRow> rows;
  for (const auto& r : exported) {
    ImportRow row;
    // A key absent from an exported row becomes an empty cell, as in a file with a blank column.
    auto cell = [&](const char* key) { return r.contains(key) ? r[key].get<std::string>() : std::string(); };
    // The values are matched to the fields of ImportRow by position. They are all strings, so a
    // swapped pair would still compile and only show up as wrong data.
    row = {cell("name"),     cell("category"), cell("barcode"),     cell("sku"),         cell("price"),
           cell("cost"),     cell("taxRate"),  cell("quantity"),    cell("lowStock"),    cell("unit"),
           cell("variantKind"), cell("variantName"), cell("priceDelta")};
    rows.push_back(row);
  }
  // Has to be read before the next line replaces the database.
  const auto firstShop = count("SELECT count(*) FROM products");
  db = store::Database::create();
  // The old owner's id belongs to the first shop, so a new owner is inserted here. The manager and
  // cashier still hold old ids and cannot act in this shop.
  owner = actorOf(access::insertUser(*db, {"المالك", "owner", {"unused", "unused"}}));
  const auto report = import(rows);
  ASSERT_TRUE(report.written) << (report.errors.empty() ? "" : report.errors[0].message);
  EXPECT_EQ(count("SELECT count(*) FROM products"), firstShop);
  // Comparing the complete exports covers each exported cell, and equality holds only because they
  // carry nothing tied to one shop, such as row ids.
  EXPECT_EQ(exportProducts(ownerCtx()), exported);
}

}  // namespace
}  // namespace qasirola::catalog
