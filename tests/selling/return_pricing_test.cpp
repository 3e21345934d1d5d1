/*
 * Holds the return preview to the results of the real return: priceReturn must give the lines,
 * amounts and total that postReturn gives for the same request, refuse what it refuses, and write
 * nothing. The tests sell through the fixture, price a request as the cashier and, where amounts
 * are compared, post the same request as the manager. Pricing comes before posting because a
 * posted return changes what is left to refund.
 */
#include "selling/return_pricing.h"

#include <cmath>
#include <limits>

#include "selling/returns.h"
#include "selling_fixture.h"

namespace qasirola::selling::testing {
namespace {

class ReturnPricingTest : public SellingTest {
 protected:
  void SetUp() override {
    SellingTest::SetUp();
    openSession();
  }

  // Sorting by rowid gives the lines in the order they were written, so ids[0] stands for the
  // first line of the cart.
  std::vector<std::string> lineIds(const std::string& saleId) {
    std::vector<std::string> ids;
    for (const auto& row : db->all("SELECT id FROM sale_lines WHERE sale_id = ? ORDER BY rowid", store::Params::array({saleId}))) {
      ids.push_back(row["id"]);
    }
    return ids;
  }
  ReturnRequest request(const std::string& saleId, std::vector<ReturnLineRequest> lines) {
    return {.saleId = saleId, .lines = std::move(lines), .method = "cash"};
  }
  // Everything a posted return would change.
  std::string footprint() {
    // Joins five figures into one string so that one comparison covers them. The counter may have
    // no row before the first return, and without coalesce that NULL would turn the whole
    // concatenation into NULL.
    return db->value("SELECT (SELECT count(*) FROM returns) || '/' || (SELECT sum(returned_qty) FROM sale_lines) || '/' || "
                     "(SELECT count(*) FROM journal) || '/' || (SELECT count(*) FROM stock_movements) || '/' || "
                     "coalesce((SELECT value FROM counters WHERE name = 'return'), 0)")
        .get<std::string>();
  }
};

TEST_F(ReturnPricingTest, PricesWhatPostingRefundsAndWritesNothing) {
  const auto item = product({.name = "علبة", .price = 10000, .openingQty = 5});
  const auto other = product({.name = "كأس", .price = 1999, .openingQty = 5});
  // 200,00 DH off a 319,98 DH cart: every line carries an odd share of it.
  const auto sale = sell({line(item, 3), line(other, 2)}, CartDiscount{"amount", 20000});
  const auto ids = lineIds(sale.id);

  // Over the three steps all 3 and 2 units come back. An entry with quantity 0 produces no line,
  // so the first step yields one line, not two.
  const std::vector<std::vector<ReturnLineRequest>> steps = {
      {{ids[0], 1}, {ids[1], 0}},
      {{ids[0], 1}, {ids[1], 1}},
      {{ids[0], 1}, {ids[1], 1}},
  };
  std::int64_t refunded = 0;
  for (const auto& lines : steps) {
    const auto before = footprint();
    // The cashier may price a return without the right to refund; posting it takes the manager.
    const auto priced = priceReturn(ctxFor(cashier), request(sale.id, lines));
    EXPECT_EQ(footprint(), before);
    const auto posted = postReturn(ctxFor(manager), request(sale.id, lines));
    EXPECT_EQ(priced.total, posted.total);
    const auto amounts = db->all("SELECT sale_line_id, qty, amount FROM return_lines WHERE return_id = ? ORDER BY rowid",
                                 store::Params::array({posted.id}));
    ASSERT_EQ(priced.lines.size(), amounts.size());
    for (std::size_t i = 0; i < amounts.size(); ++i) {
      EXPECT_EQ(priced.lines[i].saleLineId, amounts[i]["sale_line_id"]);
      EXPECT_EQ(priced.lines[i].qty, amounts[i]["qty"]);
      EXPECT_EQ(priced.lines[i].amount, amounts[i]["amount"]);
    }
    refunded += posted.total;
  }
  // 30000 + 3998 − 20000 = 13998 centimes were paid, and the rounded partial refunds must add up
  // to exactly that.
  EXPECT_EQ(refunded, db->value("SELECT total FROM sales WHERE id = ?", store::Params::array({sale.id})));
}

TEST_F(ReturnPricingTest, ALineNamedTwiceIsPricedAsPostingWouldTakeIt) {
  const auto item = product({.name = "علبة", .price = 10000, .openingQty = 5});
  const auto sale = sell({line(item, 3)}, CartDiscount{"amount", 20000});
  const auto id = lineIds(sale.id)[0];
  // The line is worth 30000 − 20000 = 10000 for 3 units. The second entry is priced as if the
  // first were already returned: two units round to 6667, less 3333 leaves 3334.
  const auto priced = priceReturn(ctxFor(cashier), request(sale.id, {{id, 1}, {id, 1}}));
  EXPECT_EQ(priced.lines[0].amount, 3333);
  EXPECT_EQ(priced.lines[1].amount, 3334);
  EXPECT_EQ(priced.total, postReturn(ctxFor(manager), request(sale.id, {{id, 1}, {id, 1}})).total);
}

TEST_F(ReturnPricingTest, RefusesWhatPostingRefuses) {
  const auto a = product({.name = "أ", .price = 1000, .openingQty = 5});
  const auto sale = sell({line(a, 2)});
  const auto other = sell({line(a, 1)});
  const auto id = lineIds(sale.id)[0];
  // One of the two units is now back, so the cases below have a single unit left to return.
  postReturn(ctxFor(manager), request(sale.id, {{id, 1}}));

  const std::string tooMany = "الكمية المرجعة أكبر من المباعة.";
  const struct {
    std::string saleId;
    std::vector<ReturnLineRequest> lines;
    std::string message;
  } cases[] = {
      {"no-such-sale", {{id, 1}}, "الفاتورة غير موجودة."},
      {sale.id, {{lineIds(other.id)[0], 1}}, "سطر غير موجود في هذه الفاتورة."},
      {sale.id, {{id, 2}}, tooMany},
      {sale.id, {{id, 1}, {id, 1}}, tooMany},
      {sale.id, {{id, 0.5}}, tooMany},
      {sale.id, {{id, std::numeric_limits<double>::infinity()}}, tooMany},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusal([&] { priceReturn(ctxFor(cashier), request(c.saleId, c.lines)); }).what(), c.message);
  }
  // Nothing chosen yet (the dialog opens at 0): nothing to refund, not an error.
  const auto none = priceReturn(ctxFor(cashier), request(sale.id, {{id, 0}, {id, -1}, {id, std::nan("")}}));
  // Only the preview accepts an empty choice; postReturn refuses one.
  EXPECT_EQ(none.total, 0);
  EXPECT_TRUE(none.lines.empty());
}

}  // namespace
}  // namespace qasirola::selling::testing
