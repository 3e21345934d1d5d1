// Sums of a sale never wrap: payments, prices times quantities and totals stay within the money
// range, and every method is one the drawer and the reports count.
#include <cmath>
#include <limits>

#include "catalog/amounts.h"
#include "catalog/text_limits.h"
#include "selling/returns.h"
#include "selling_fixture.h"

namespace qasirola::selling::testing {
namespace {

using catalog::MONEY_MAX;
constexpr double TWO_POW_53 = 9007199254740992.0;

class SellingBoundsTest : public SellingTest {
 protected:
  void SetUp() override {
    SellingTest::SetUp();
    openSession();
    item = product({.name = "علبة", .price = 1000});
  }
  void setPrice(std::int64_t price) {
    db->run("UPDATE products SET price = ? WHERE id = ?", store::Params::array({price, item}));
  }
  std::int64_t written() {
    return count("SELECT (SELECT count(*) FROM sales) + (SELECT count(*) FROM sale_payments) + "
                 "(SELECT count(*) FROM stock_movements WHERE kind = 'sale')");
  }
  std::string refusedSale(std::vector<PaymentInput> payments, std::vector<CartLine> lines = {}) {
    if (lines.empty()) lines = {line(item)};
    return refusal([&] { postSale(ctxFor(owner), {.lines = lines, .payments = std::move(payments)}); }).what();
  }

  std::string item;
};

TEST_F(SellingBoundsTest, PaymentsThatWouldWrapTheTotalAreRefused) {
  // 1024 card payments of 2^53 add up to 2^63: as int64 the sum wraps negative.
  const std::vector<PaymentInput> wrapping(1024, {"card", TWO_POW_53});
  EXPECT_EQ(refusedSale(wrapping), "مبلغ الدفع غير صالح.");

  for (const double bad : {-1.0, 0.5, MONEY_MAX + 1.0, TWO_POW_53, 9223372036854775808.0,
                           std::numeric_limits<double>::infinity(), std::nan("")}) {
    EXPECT_EQ(refusedSale({{"cash", bad}}), "مبلغ الدفع غير صالح.") << bad;
  }
  // Each within the range, together beyond it.
  EXPECT_EQ(refusedSale({{"cash", static_cast<double>(MONEY_MAX)}, {"cash", static_cast<double>(MONEY_MAX)}}),
            "مبلغ الدفع غير صالح.");
  EXPECT_EQ(refusedSale({{"cash", static_cast<double>(MONEY_MAX)}, {"card", 1000}}), "مبلغ الدفع غير صالح.");
  for (const auto* method : {"", "CASH", "cod", "cheque"}) {
    EXPECT_EQ(refusedSale({{method, 1000}}), "طريقة دفع غير معروفة.") << method;
  }
  EXPECT_EQ(written(), 0);

  // The largest tender is still a tender.
  const auto sale = postSale(ctxFor(owner), {.lines = {line(item)}, .payments = {{"cash", static_cast<double>(MONEY_MAX)}}});
  EXPECT_EQ(sale.change, MONEY_MAX - 1000);
}

TEST_F(SellingBoundsTest, PricesTimesQuantitiesAndTotalsStayWithinTheMoneyRange) {
  // A price of 2^53 (from a stored row the product form would refuse) sold 2048 times totals 2^64,
  // which wraps to 0 in 64 bits.
  setPrice(std::int64_t{1} << 53);
  EXPECT_STREQ(refusal([&] { priceCart(ctxFor(owner), {line(item, 2048)}); }).what(), "ثمن البيع غير صالح.");

  setPrice(MONEY_MAX);
  EXPECT_STREQ(refusal([&] { priceCart(ctxFor(owner), {line(item, 2)}); }).what(), "مبلغ السلة يتجاوز الحد المسموح.");
  EXPECT_STREQ(refusal([&] { priceCart(ctxFor(owner), {line(item), line(item)}); }).what(),
               "مبلغ السلة يتجاوز الحد المسموح.");
  EXPECT_EQ(priceCart(ctxFor(owner), {line(item)}).total, MONEY_MAX);

  // Added on top, tax may take the total past the range too.
  setting("prices_include_tax", "0");
  db->run("UPDATE products SET tax_rate = 2000 WHERE id = ?", store::Params::array({item}));
  EXPECT_STREQ(refusal([&] { priceCart(ctxFor(owner), {line(item)}); }).what(), "مبلغ السلة يتجاوز الحد المسموح.");

  // A supplement may not take the price below nothing.
  setPrice(1000);
  const auto small = variant(item, "size", "صغير", -2000);
  EXPECT_STREQ(refusal([&] { priceCart(ctxFor(owner), {{.productId = item, .sizeId = small, .qty = 1}}); }).what(),
               "ثمن البيع غير صالح.");

  for (const double qty : {0.0, 1.5, 100001.0, TWO_POW_53, std::nan("")}) {
    EXPECT_STREQ(refusal([&] { priceCart(ctxFor(owner), {line(item, qty)}); }).what(), "الكمية غير صالحة.") << qty;
  }
  EXPECT_STREQ(refusal([&] { priceCart(ctxFor(owner), {line(item, 1, std::nan(""))}); }).what(), "خصم السطر غير صالح.");
}

TEST_F(SellingBoundsTest, ACustomersBalanceNeverLeavesTheMoneyRange) {
  const auto saeed = customer("سعيد");  // no limit
  db->run("UPDATE customers SET balance = ? WHERE id = ?", store::Params::array({MONEY_MAX - 500, saeed}));
  const auto refused = refusal([&] {
    postSale(ctxFor(owner), {.lines = {line(item)}, .payments = {{"credit", 1000}}, .customerId = saeed});
  });
  EXPECT_EQ(refused.code(), "credit_limit");
  EXPECT_NO_THROW(
      postSale(ctxFor(owner), {.lines = {line(item, 1, 500)}, .payments = {{"credit", 500}}, .customerId = saeed}));
}

TEST_F(SellingBoundsTest, SaleTextsHaveSaneLengths) {
  const std::string long_(1 << 20, 'x');
  auto attempt = [&](SaleRequest request) {
    request.lines = {line(item)};
    request.payments = {{"cash", 1000}};
    return std::string(refusal([&] { postSale(ctxFor(owner), request); }).what());
  };
  EXPECT_EQ(attempt({.note = long_}), catalog::NOTE_TOO_LONG);
  EXPECT_EQ(attempt({.customerName = long_}), catalog::NAME_TOO_LONG);
  EXPECT_EQ(attempt({.customerPhone = long_}), catalog::CODE_TOO_LONG);
  EXPECT_EQ(written(), 0);
}

TEST_F(SellingBoundsTest, ARefundGoesByAKnownMethodOnly) {
  const auto sale = sell({line(item, 2)});
  const std::string lineId =
      db->value("SELECT id FROM sale_lines WHERE sale_id = ?", store::Params::array({sale.id})).get<std::string>();
  auto refund = [&](std::string method, double qty) {
    return postReturn(ctxFor(manager), {.saleId = sale.id, .lines = {{lineId, qty}}, .method = std::move(method)});
  };
  // A method no drawer or report knows would be a refund that no cash count sees.
  for (const auto* method : {"", "Cash", "cod", "voucher"}) {
    EXPECT_STREQ(refusal([&] { refund(method, 1); }).what(), "طريقة دفع غير معروفة.") << method;
  }
  for (const double qty : {1e300, TWO_POW_53, 1.5, std::numeric_limits<double>::infinity()}) {
    EXPECT_STREQ(refusal([&] { refund("cash", qty); }).what(), "الكمية المرجعة أكبر من المباعة.") << qty;
  }
  EXPECT_STREQ(refusal([&] {
                 postReturn(ctxFor(manager), {.saleId = sale.id,
                                              .lines = {{lineId, 1}},
                                              .method = "card",
                                              .reason = std::string(1 << 20, 'x')});
               }).what(),
               std::string(catalog::NOTE_TOO_LONG).c_str());
  EXPECT_EQ(count("SELECT count(*) FROM returns"), 0);
  EXPECT_EQ(refund("card", 2).total, 2000);
}

TEST_F(SellingBoundsTest, PermissionComesBeforeTheArguments) {
  const auto sale = sell({line(item)});
  // A cashier without `refund` learns nothing of the sale or of the method.
  const auto refused = refusal([&] {
    postReturn(ctxFor(cashier), {.saleId = "none", .lines = {{"x", NAN}}, .method = "voucher"});
  });
  EXPECT_EQ(refused.code(), "forbidden");
  EXPECT_FALSE(sale.id.empty());
}

}  // namespace
}  // namespace qasirola::selling::testing
