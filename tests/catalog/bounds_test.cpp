// Numbers and texts that enter the catalogue: each outside its range is refused in the operation's
// own words, before anything is written.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "catalog/amounts.h"
#include "catalog/categories.h"
#include "catalog/stock_adjustments.h"
#include "catalog/stocktake.h"
#include "catalog/text_limits.h"
#include "catalog/variants.h"
#include "catalog_fixture.h"

namespace qasirola::catalog::testing {
namespace {

// Up to 2^53 a double holds every whole number exactly; above it, neighbours start to merge.
constexpr double TWO_POW_53 = 9007199254740992.0;
const std::string ONE_MEGABYTE(1 << 20, 'x');

TEST(WholeNumbers, OnlyWholeNumbersWithinTheRangeAreRead) {
  using nlohmann::json;
  // An empty read means the value is refused.
  struct Case {
    json value;
    std::optional<std::int64_t> read;
  };
  // Reading is strict about type but not about notation: 12.0 is whole and gives 12, while "12" is
  // not parsed and true is not taken as 1. 2^55, the last row, is whole too but lies above
  // MONEY_MAX.
  const std::vector<Case> cases = {
      {json(0), 0},
      {json(MONEY_MAX), MONEY_MAX},
      {json(12.0), 12},
      {json(MONEY_MAX + 1), std::nullopt},
      {json(-1), std::nullopt},
      {json(12.5), std::nullopt},
      {json("12"), std::nullopt},
      {json(true), std::nullopt},
      {json(nullptr), std::nullopt},
      {json(std::numeric_limits<double>::infinity()), std::nullopt},
      {json(std::numeric_limits<double>::quiet_NaN()), std::nullopt},
      {json(std::uint64_t{1} << 63), std::nullopt},  // would read as INT64_MIN if cast
      {json(std::numeric_limits<std::uint64_t>::max()), std::nullopt},
      {json(TWO_POW_53 * 4), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(wholeIn(c.value, 0, MONEY_MAX), c.read) << c.value.dump();

  // Null means no value was given and stays empty. Anything given but unreadable becomes
  // UNREADABLE_NUMBER, so that a later range check refuses it instead of treating it as absent. No
  // range is applied here, which is why -7 comes through.
  EXPECT_EQ(wholeOrUnreadable(nlohmann::json(nullptr)), std::nullopt);
  EXPECT_EQ(wholeOrUnreadable(nlohmann::json(std::uint64_t{1} << 63)), UNREADABLE_NUMBER);
  EXPECT_EQ(wholeOrUnreadable(nlohmann::json("7")), UNREADABLE_NUMBER);
  EXPECT_EQ(wholeOrUnreadable(nlohmann::json(-7)), -7);
}

TEST(CheckedMoney, SumsAndProductsBeyondTheRangeAreRefusedNotWrapped) {
  EXPECT_EQ(addMoney(MONEY_MAX - 1, 1, "x"), MONEY_MAX);
  // Holds only while MONEY_MAX is a multiple of 4, since the integer division would otherwise drop
  // a remainder.
  EXPECT_EQ(multiplyMoney(MONEY_MAX / 4, 4, "x"), MONEY_MAX);
  EXPECT_EQ(multiplyMoney(-3, 4, "x"), -12);
  // 2^53 × 2048 is 2^64: as int64 it wraps to 0.
  EXPECT_STREQ(refusal([] { multiplyMoney(std::int64_t{1} << 53, 2048, "بعيد."); }).what(), "بعيد.");
  EXPECT_STREQ(refusal([] { addMoney(MONEY_MAX, 1, "بعيد."); }).what(), "بعيد.");
  // Wrapped, this sum would be -2, which looks like an ordinary amount, so a range check made
  // after adding would miss it.
  EXPECT_STREQ(refusal([] { addMoney(INT64_MAX, INT64_MAX, "بعيد."); }).what(), "بعيد.");
  // The true product is 2^63, one more than INT64_MAX, so this pair overflows although one factor
  // is only -1.
  EXPECT_STREQ(refusal([] { multiplyMoney(INT64_MIN, -1, "بعيد."); }).what(), "بعيد.");
}

TEST(TextLimits, CharactersAreCountedNotBytes) {
  // Three Arabic letters take six bytes in UTF-8.
  EXPECT_EQ(characterCount("خبز"), 3u);
  std::string arabic;
  for (std::size_t i = 0; i < NAME_MAX_CHARS; ++i) arabic += "ب";  // 240 bytes, 120 characters
  // The limit itself is allowed; one more letter is refused below.
  EXPECT_NO_THROW(requireLength(arabic, NAME_MAX_CHARS, NAME_TOO_LONG));
  EXPECT_STREQ(refusal([&] { requireLength(arabic + "ب", NAME_MAX_CHARS, NAME_TOO_LONG); }).what(),
               std::string(NAME_TOO_LONG).c_str());
}

class CatalogBoundsTest : public CatalogTest {
 protected:
  // The base for the cases: each changes one field of a fresh copy, so the message must come from
  // that field.
  ProductInput valid() {
    ProductInput input;
    input.name = "حليب";
    input.price = 1000;
    return input;
  }
  std::int64_t products() { return count("SELECT count(*) FROM products"); }
};

TEST_F(CatalogBoundsTest, ProductNumbersAndTextsOutsideTheirRangesAreRefused) {
  struct Case {
    const char* label;
    std::function<void(ProductInput&)> change;
    std::string message;
  };
  const std::string nameTooLong(NAME_TOO_LONG);
  const std::string codeTooLong(CODE_TOO_LONG);
  // Two openings need care because the quantity is a double. 2^63 is exact as a double but one
  // past INT64_MAX, so it must be refused before any cast. NaN compares false with everything, so
  // a test for "too small or too big" alone would let it through.
  const std::vector<Case> cases = {
      {"price above the money range", [](auto& p) { p.price = MONEY_MAX + 1; }, "ثمن البيع غير صالح."},
      {"price 2^53", [](auto& p) { p.price = std::int64_t{1} << 53; }, "ثمن البيع غير صالح."},
      {"cost 2^63 - 1", [](auto& p) { p.cost = INT64_MAX; }, "التكلفة غير صالحة."},
      {"cost sent as 2^63", [](auto& p) { p.cost = UNREADABLE_NUMBER; }, "التكلفة غير صالحة."},
      {"negative cost", [](auto& p) { p.cost = -1; }, "التكلفة غير صالحة."},
      {"tax above 100 %", [](auto& p) { p.taxRate = RATE_MAX + 1; }, "نسبة الضريبة غير صالحة."},
      {"negative tax", [](auto& p) { p.taxRate = -1; }, "نسبة الضريبة غير صالحة."},
      {"negative threshold", [](auto& p) { p.lowStock = -1; }, "حد التنبيه غير صالح."},
      {"threshold 2^62", [](auto& p) { p.lowStock = std::int64_t{1} << 62; }, "حد التنبيه غير صالح."},
      {"opening 2^63", [](auto& p) { p.openingQty = 9223372036854775808.0; }, "الكمية الافتتاحية غير صالحة."},
      {"opening not a number", [](auto& p) { p.openingQty = std::nan(""); }, "الكمية الافتتاحية غير صالحة."},
      {"1 MB name", [&](auto& p) { p.name = ONE_MEGABYTE; }, nameTooLong},
      {"1 MB barcode", [&](auto& p) { p.barcode = ONE_MEGABYTE; }, codeTooLong},
      {"1 MB SKU", [&](auto& p) { p.sku = ONE_MEGABYTE; }, codeTooLong},
  };
  for (const auto& c : cases) {
    auto input = valid();
    c.change(input);
    EXPECT_EQ(refusal([&] { saveProduct(ctxFor(owner), input); }).what(), c.message) << c.label;
  }
  // No refused case left a product behind.
  EXPECT_EQ(products(), 0);

  // The edges themselves are kept.
  auto edge = valid();
  edge.price = MONEY_MAX;
  edge.cost = MONEY_MAX;
  edge.taxRate = RATE_MAX;
  edge.lowStock = STOCK_QTY_MAX;
  // The quantity passes through a double here, and the stock read back must still equal the limit
  // exactly.
  edge.openingQty = static_cast<double>(STOCK_QTY_MAX);
  const auto id = saveProduct(ctxFor(owner), edge);
  EXPECT_EQ(stockQty(*db, id, std::nullopt), STOCK_QTY_MAX);
}

TEST_F(CatalogBoundsTest, StockDeltasAndCountsStayWithinTheStockRange) {
  // The opening quantity of 5 is itself recorded as a movement, which the count at the end of the
  // test includes.
  const auto milk = product("حليب", std::nullopt, 5);
  // The first value past the limit gets the same answer as the extremes of the type and the
  // unreadable marker.
  for (const std::int64_t delta : {INT64_MAX, INT64_MIN, UNREADABLE_NUMBER, STOCK_QTY_MAX + 1}) {
    EXPECT_STREQ(refusal([&] { adjustStock(ctxFor(owner), {milk, std::nullopt, delta, "adjustment", std::nullopt}); })
                     .what(),
                 "أدخل كمية صحيحة غير الصفر.")
        << delta;
  }
  // A delta of 1 is valid, so here the reason is at fault, and in the next check the note.
  EXPECT_STREQ(refusal([&] { adjustStock(ctxFor(owner), {milk, std::nullopt, 1, "theft", std::nullopt}); }).what(),
               "سبب تعديل المخزون غير معروف.");
  EXPECT_STREQ(refusal([&] { adjustStock(ctxFor(owner), {milk, std::nullopt, 1, "damage", ONE_MEGABYTE}); }).what(),
               std::string(NOTE_TOO_LONG).c_str());
  EXPECT_STREQ(
      refusal([&] { commitStocktake(ctxFor(owner), {{milk, std::nullopt, STOCK_QTY_MAX + 1}}, std::nullopt); }).what(),
      "الكمية المعدودة غير صالحة.");
  // Whatever the caller, no single movement leaves the stock range.
  EXPECT_STREQ(refusal([&] {
                 // Calls the lower function directly, past the checks of adjustStock() and
                 // commitStocktake(). It has a range check and a message of its own, so other
                 // callers are covered too.
                 applyMovement(ctxFor(owner), {.productId = milk, .delta = std::int64_t{1} << 62, .kind = "adjustment"});
               }).what(),
               "الكمية غير صالحة.");
  // The refusals changed neither the quantity nor the movement history, which have to agree with
  // each other.
  EXPECT_EQ(stockQty(*db, milk, std::nullopt), 5);
  EXPECT_EQ(count("SELECT count(*) FROM stock_movements"), 1);  // the opening only
}

TEST_F(CatalogBoundsTest, VariantsAndCategoriesCheckKindSupplementColourAndSort) {
  const auto shirt = product("قميص");
  // Only the kind and the price difference vary; the other fields stay valid, so they cannot cause
  // a refusal.
  auto variant = [&](std::string kind, std::int64_t delta) {
    return saveVariant(ctxFor(owner), {std::nullopt, shirt, std::move(kind), "أحمر", delta, std::nullopt, true, 0});
  };
  // Kinds are matched by exact spelling: "colour" is unknown, "color" is accepted below.
  EXPECT_STREQ(refusal([&] { variant("colour", 0); }).what(), "نوع الخيار غير معروف.");
  EXPECT_STREQ(refusal([&] { variant("color", MONEY_MAX + 1); }).what(), "فرق الثمن غير صالح.");
  // Unlike a price, the difference may be negative. Its range runs from -MONEY_MAX to MONEY_MAX
  // with both ends included, so one below the lower end is refused and the end itself is saved.
  EXPECT_STREQ(refusal([&] { variant("size", -MONEY_MAX - 1); }).what(), "فرق الثمن غير صالح.");
  EXPECT_NO_THROW(variant("color", -MONEY_MAX));
  EXPECT_EQ(count("SELECT count(*) FROM variants"), 1);

  auto category = [&](std::optional<std::string> color, std::optional<std::int64_t> sort) {
    return saveCategory(ctxFor(owner), {std::nullopt, "ألبان", std::move(color), sort});
  };
  EXPECT_STREQ(refusal([&] { category("red", std::nullopt); }).what(), "لون الفئة غير صالح.");
  // Right length and leading #, but g is not a hexadecimal digit, so checking the shape alone is
  // not enough.
  EXPECT_STREQ(refusal([&] { category("#12345g", std::nullopt); }).what(), "لون الفئة غير صالح.");
  EXPECT_STREQ(refusal([&] { category(std::nullopt, -1); }).what(), "ترتيب الفئة غير صالح.");
  EXPECT_STREQ(refusal([&] { category(std::nullopt, UNREADABLE_NUMBER); }).what(), "ترتيب الفئة غير صالح.");
  EXPECT_NO_THROW(category("#2563eb", 3));
  // An empty colour is accepted where "red" is not, and the sort may be left out.
  EXPECT_NO_THROW(category("", std::nullopt));
}

// Both calls carry arguments that are refused for the owner in the tests above, such as the 1 MB
// name and the "theft" reason. Getting "forbidden" instead shows that the right is checked first;
// moving validation ahead of it would answer the cashier with details about the arguments.
TEST_F(CatalogBoundsTest, PermissionComesBeforeTheArguments) {
  auto input = valid();
  input.price = -1;
  input.name = ONE_MEGABYTE;
  EXPECT_EQ(refusal([&] { saveProduct(ctxFor(cashier), input); }).code(), "forbidden");
  EXPECT_EQ(refusal([&] {
              adjustStock(ctxFor(cashier), {"x", std::nullopt, INT64_MAX, "theft", std::nullopt});
            }).code(),
            "forbidden");
}

}  // namespace
}  // namespace qasirola::catalog::testing
