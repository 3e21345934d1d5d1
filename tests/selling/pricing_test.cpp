/*
 * Checks the arithmetic and the refusals of priceCart without posting anything. No test here opens
 * a session, so a cart can be priced before one exists. Line discounts come off first, the cart
 * discount is then spread over what remains, and tax is worked out last on each line. Prices are
 * taken to include tax until the setting says otherwise.
 */
#include "selling/cart.h"
#include "selling_fixture.h"

namespace qasirola::selling::testing {
namespace {

class PricingTest : public SellingTest {};

TEST_F(PricingTest, WorkedExampleInBothTaxModes) {
  const auto shirt = product({.name = "قميص", .price = 1500, .taxRate = 2000, .cost = 900});
  const auto book = product({.name = "كتاب", .price = 4000, .taxRate = 0, .cost = 2500});
  const std::vector<CartLine> lines{line(shirt, 2), line(book, 1, 500)};
  const CartDiscount tenPercent{"percent", 1000};

  // The lines are worth 3000 and 3500 after the book's own 500, so 10 % takes 300 and 350. Tax
  // inside the shirts' 2700 is 2700 x 20 / 120 = 450 and does not raise the total.
  const auto included = priceCart(ownerCtx(), lines, tenPercent);
  ASSERT_EQ(included.lines.size(), 2u);
  EXPECT_EQ(included.lines[0].cartDiscount, 300);
  EXPECT_EQ(included.lines[1].cartDiscount, 350);
  EXPECT_EQ(included.lines[0].tax, 450);
  EXPECT_EQ(included.lines[0].total, 2700);
  EXPECT_EQ(included.lines[1].tax, 0);
  EXPECT_EQ(included.lines[1].total, 3150);
  EXPECT_EQ(included.subtotal, 7000);
  EXPECT_EQ(included.discount, 1150);
  EXPECT_EQ(included.tax, 450);
  EXPECT_EQ(included.total, 5850);
  // Discounts lower the price but never the cost.
  EXPECT_EQ(included.costTotal, 2 * 900 + 2500);
  // The ticket's amount beside each line: before the cart discount, after the line's own.
  EXPECT_EQ(included.lines[0].amount, 3000);
  EXPECT_EQ(included.lines[1].amount, 3500);

  setting("prices_include_tax", "0");
  // The same 2700 is now net: 20 % adds 540 and makes 3240, and with the untaxed book at 3150 the
  // total is 6390.
  const auto added = priceCart(ownerCtx(), lines, tenPercent);
  EXPECT_EQ(added.lines[0].tax, 540);
  EXPECT_EQ(added.lines[0].total, 3240);
  EXPECT_EQ(added.total, 6390);
}

TEST_F(PricingTest, CartDiscountIsSpreadByLargestRemainder) {
  const auto a = product({.name = "أ"});
  const auto b = product({.name = "ب"});
  const auto c = product({.name = "ج"});
  // Each of three equal lines is due 33.33. Rounding down gives 99, and on equal remainders the
  // missing centime goes to the earliest line, so the shares still add up to exactly 100.
  const auto cart = priceCart(ownerCtx(), {line(a), line(b), line(c)}, CartDiscount{"amount", 100});
  EXPECT_EQ(cart.lines[0].cartDiscount, 34);
  EXPECT_EQ(cart.lines[1].cartDiscount, 33);
  EXPECT_EQ(cart.lines[2].cartDiscount, 33);
  EXPECT_EQ(cart.total, 2900);
}

TEST_F(PricingTest, CartDiscountBounds) {
  const auto p = product({.name = "منتج", .price = 1000});
  // Above 100 % counts as 100 %; a fraction of an amount is dropped; zero or less means none.
  EXPECT_EQ(priceCart(ownerCtx(), {line(p, 2)}, CartDiscount{"percent", 15000}).total, 0);
  EXPECT_EQ(priceCart(ownerCtx(), {line(p, 2)}, CartDiscount{"amount", 250.9}).discount, 250);
  // "fixed" is treated as an amount, just like "amount".
  EXPECT_EQ(priceCart(ownerCtx(), {line(p, 2)}, CartDiscount{"fixed", 300}).discount, 300);
  EXPECT_EQ(priceCart(ownerCtx(), {line(p, 2)}, CartDiscount{"amount", -50}).discount, 0);
  // The base is what remains after line discounts.
  EXPECT_EQ(refusal([&] { priceCart(ownerCtx(), {line(p, 2, 500)}, CartDiscount{"amount", 1501}); }).what(),
            std::string("خصم السلة غير صالح."));
  // 2 x 1000 - 500 leaves 1500, which may be discounted to nothing. One centime more is refused,
  // whereas a percentage above 100 is capped.
  EXPECT_EQ(priceCart(ownerCtx(), {line(p, 2, 500)}, CartDiscount{"amount", 1500}).total, 0);
}

TEST_F(PricingTest, OptionsAddTheirSupplementsAndNames) {
  const auto shirt = product({.name = "قميص", .price = 10000, .cost = 4000});
  const auto red = variant(shirt, "color", "أحمر", 500);
  const auto xl = variant(shirt, "size", "XL", 1000);
  const auto cart = priceCart(ownerCtx(), {{.productId = shirt, .colorId = red, .sizeId = xl, .qty = 2}});
  EXPECT_EQ(cart.lines[0].name, "قميص · أحمر · XL");
  // 10000 + 500 + 1000 = 11500 a piece. Supplements raise the price only; the unit cost stays that
  // of the product.
  EXPECT_EQ(cart.lines[0].unitPrice, 11500);
  EXPECT_EQ(cart.lines[0].gross, 23000);
  EXPECT_EQ(cart.lines[0].unitCost, 4000);
}

TEST_F(PricingTest, RefusesBadLinesWithTheirMessages) {
  const auto shirt = product({.name = "قميص", .price = 1000});
  const auto red = variant(shirt, "color", "أحمر");
  const auto small = variant(shirt, "size", "S");
  const auto other = product({.name = "آخر"});
  // Same type and name as the shirt's own colour, so only the owning product can tell the two
  // apart.
  const auto otherRed = variant(other, "color", "أحمر");
  const auto archivedColor = variant(shirt, "color", "أزرق");
  catalog::archiveVariant(ownerCtx(), archivedColor);
  const auto archived = product({.name = "قديم"});
  catalog::archiveProduct(ownerCtx(), archived);
  catalog::ProductInput notForSale;
  notForSale.name = "عينة";
  notForSale.price = 100;
  // Neither archived nor missing, just not sellable, yet refused with the same message.
  notForSale.sellable = false;
  const auto sample = catalog::saveProduct(ownerCtx(), notForSale);

  const std::string badQty = "الكمية غير صالحة.";
  const std::string unavailable = "منتج غير متاح للبيع.";
  const std::string badOption = "خيار المنتج غير متاح.";
  const std::string badDiscount = "خصم السطر غير صالح.";
  // Quantities must be whole and from 1 to 100000; NaN is listed because it compares false with
  // both bounds. An option must belong to the line's product, be of the right type and not be
  // archived. A line discount may not be negative or exceed the gross, here 2 x 1000 = 2000.
  const struct {
    CartLine line;
    std::string message;
  } cases[] = {
      {line(shirt, 0), badQty},
      {line(shirt, 1.5), badQty},
      {line(shirt, 100001), badQty},
      {line(shirt, std::nan("")), badQty},
      {line("no-such-product"), unavailable},
      {line(archived), unavailable},
      {line(sample), unavailable},
      {{.productId = shirt, .colorId = otherRed, .qty = 1}, badOption},
      {{.productId = shirt, .colorId = small, .qty = 1}, badOption},
      {{.productId = shirt, .sizeId = red, .qty = 1}, badOption},
      {{.productId = shirt, .colorId = archivedColor, .qty = 1}, badOption},
      {line(shirt, 2, 2001), badDiscount},
      {line(shirt, 2, -1), badDiscount},
  };
  for (const auto& c : cases) {
    // A good line goes first, so the refusal has to come from checking beyond the first line.
    const auto error = refusal([&] { priceCart(ownerCtx(), {line(shirt), c.line}); });
    EXPECT_EQ(error.what(), c.message) << c.line.productId << " qty " << c.line.qty;
    EXPECT_EQ(error.code(), "invalid");
  }
  EXPECT_EQ(refusal([&] { priceCart(ownerCtx(), {}); }).what(), std::string("السلة فارغة."));
  // Qty 100000 is the largest allowed; a line discount equal to the gross leaves 0.
  EXPECT_EQ(priceCart(ownerCtx(), {line(shirt, 100000)}).total, 100000000);
  // The fraction is dropped before the comparison, so 2000.7 counts as 2000 and passes.
  EXPECT_EQ(priceCart(ownerCtx(), {line(shirt, 2, 2000.7)}).total, 0);
}

}  // namespace
}  // namespace qasirola::selling::testing
