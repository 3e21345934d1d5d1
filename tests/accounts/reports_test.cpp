/*
 * Inserts sales, lines, returns and expenses straight into the tables and compares what the report
 * functions return with figures worked out by hand. The helpers chain through ids: sale gives the
 * id that line needs, and giveBack takes both, so rows must be created in that order. The at
 * helper builds a context whose clock is fixed, which makes periods such as today repeatable. The
 * shop's midnight usually falls at 23:00 UTC, so many instants sit just before or after that hour
 * to show on which local day a row is counted.
 */
#include <string>
#include <vector>

#include "accounts/reports.h"
#include "accounts_fixture.h"

namespace qasirola::accounts::testing {
namespace {

// Sales, lines and returns written as posting leaves them, at chosen instants.
class ReportsTest : public AccountsTest {
 protected:
  // Amounts are whole hundredths of a dirham, so 100 DH is 10000. The total is what remains after
  // the discount. Tests fill this with designated initializers, which must follow the declaration
  // order, so moving a field breaks the calls.
  struct SaleInput {
    std::string at;
    std::int64_t total = 0;
    std::int64_t cost = 0;
    std::int64_t discount = 0;
    std::int64_t tax = 0;
    std::string channel = "shop";
    std::int64_t deliveryFee = 0;
  };

  // The subtotal is derived as total plus discount: 20000 with a discount of 1000 is stored as
  // 21000. Payments are not checked against the total, and the cashier of the fixture is always
  // the seller.
  std::string sale(const SaleInput& in, const std::vector<std::pair<std::string, std::int64_t>>& payments = {}) {
    const auto id = store::newId();
    db->run(R"(INSERT INTO sales (id, number, created_at, user_id, subtotal, discount, tax, total, cost_total, channel,
                                  delivery_fee) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))",
            store::Params::array({id, ++number_, in.at, cashier.id, in.total + in.discount, in.discount, in.tax, in.total,
                                  in.cost, in.channel, in.deliveryFee}));
    for (const auto& [method, amount] : payments) {
      db->run("INSERT INTO sale_payments (id, sale_id, method, amount) VALUES (?, ?, ?, ?)",
              store::Params::array({store::newId(), id, method, amount}));
    }
    return id;
  }

  // The price of 1000 is filler, because each line brings its own unit price and cost.
  std::string product(const std::string& name) {
    const auto id = store::newId();
    db->run("INSERT INTO products (id, name, price, created_at, updated_at) VALUES (?, ?, 1000, ?, ?)",
            store::Params::array({id, name, tick(), tick()}));
    return id;
  }

  // Writes only the line and leaves the sale's own total alone, so a test has to keep the two in
  // step when both matter. The line is named 'x', which lets a test tell the product's name from
  // the one stored on the line.
  std::string line(const std::string& saleId, const std::string& productId, std::int64_t qty, std::int64_t unitPrice,
                   std::int64_t unitCost) {
    const auto id = store::newId();
    db->run(R"(INSERT INTO sale_lines (id, sale_id, product_id, name, qty, unit_price, unit_cost, total)
               VALUES (?, ?, ?, 'x', ?, ?, ?, ?))",
            store::Params::array({id, saleId, productId, qty, unitPrice, unitCost, qty * unitPrice}));
    return id;
  }

  // A return of `qty` of one line, restocked or not, as the return posting records it.
  void giveBack(const std::string& saleId, const std::string& lineId, std::int64_t qty, std::int64_t amount,
                std::int64_t costTotal, const std::string& at) {
    const auto id = store::newId();
    db->run(R"(INSERT INTO returns (id, number, sale_id, created_at, user_id, total, cost_total, refund_method)
               VALUES (?, ?, ?, ?, ?, ?, ?, 'cash'))",
            store::Params::array({id, ++returnNumber_, saleId, at, manager.id, amount, costTotal}));
    db->run("INSERT INTO return_lines (id, return_id, sale_line_id, qty, amount) VALUES (?, ?, ?, ?, ?)",
            store::Params::array({store::newId(), id, lineId, qty, amount}));
    // Both running columns are added to, not set, so two returns of one shirt at 10000 leave
    // returned_qty at 2 and refunded_total at 20000. The sale's total and cost stay as they were
    // sold.
    db->run("UPDATE sale_lines SET returned_qty = returned_qty + ? WHERE id = ?", store::Params::array({qty, lineId}));
    db->run("UPDATE sales SET refunded_total = refunded_total + ? WHERE id = ?", store::Params::array({amount, saleId}));
  }

  // The lambda holds its own copy of the instant, so the context's clock does not depend on the
  // caller's string staying alive.
  store::DomainContext at(const store::Actor& actor, const std::string& now) {
    return {*db, actor, std::nullopt, [now] { return now; }};
  }

  // Today is Friday 2026-05-01 in the shop (UTC+1); last month is April.
  const std::string now = "2026-05-01T15:00:00.000Z";
  // This starts at the very instant april ends, which is midnight of 1 May in the shop.
  const Period today{"2026-04-30T23:00:00.000Z", "2026-05-01T23:00:00.000Z"};
  const Period april{"2026-03-31T23:00:00.000Z", "2026-04-30T23:00:00.000Z"};

 private:
  // Raised before use, so the first sale and the first return are both number 1. The test
  // framework builds a new fixture object for each test, which restarts both counters.
  std::int64_t number_ = 0;
  std::int64_t returnNumber_ = 0;
};

// Week, month and year run from their first local midnight to the end of the current day, not to
// the end of the calendar period. An unknown name gives today. The March case needs the offset
// worked out for each bound: it starts at 00:00 UTC but ends at 23:00 UTC.
TEST_F(ReportsTest, NamedPeriodsAreLocalMidnightsAroundMonthYearAndWeekBoundaries) {
  struct Case {
    std::string now, name, from, to;
  };
  const std::vector<Case> cases = {
      // 00:30 on 1 May in the shop is still 30 April in UTC.
      {"2026-04-30T23:30:00.000Z", "today", "2026-04-30T23:00:00.000Z", "2026-05-01T23:00:00.000Z"},
      {"2026-04-30T23:30:00.000Z", "yesterday", "2026-04-29T23:00:00.000Z", "2026-04-30T23:00:00.000Z"},
      {"2026-04-30T23:30:00.000Z", "month", "2026-04-30T23:00:00.000Z", "2026-05-01T23:00:00.000Z"},
      {"2026-04-30T23:30:00.000Z", "year", "2025-12-31T23:00:00.000Z", "2026-05-01T23:00:00.000Z"},
      {"2026-04-30T23:30:00.000Z", "week", "2026-04-26T23:00:00.000Z", "2026-05-01T23:00:00.000Z"},
      // New Year's Day 2027, a Friday, ten minutes after midnight.
      {"2026-12-31T23:10:00.000Z", "year", "2026-12-31T23:00:00.000Z", "2027-01-01T23:00:00.000Z"},
      {"2026-12-31T23:10:00.000Z", "yesterday", "2026-12-30T23:00:00.000Z", "2026-12-31T23:00:00.000Z"},
      {"2026-12-31T23:10:00.000Z", "week", "2026-12-27T23:00:00.000Z", "2027-01-01T23:00:00.000Z"},
      {"2026-12-31T23:10:00.000Z", "month", "2026-12-31T23:00:00.000Z", "2027-01-01T23:00:00.000Z"},
      // Sunday 10 May: the week began on Monday the 4th.
      {"2026-05-10T12:00:00.000Z", "week", "2026-05-03T23:00:00.000Z", "2026-05-10T23:00:00.000Z"},
      // Monday: the week is today alone.
      {"2026-05-11T08:00:00.000Z", "week", "2026-05-10T23:00:00.000Z", "2026-05-11T23:00:00.000Z"},
      // March began at UTC+0 and the clock went forward during the month.
      {"2026-03-25T12:00:00.000Z", "month", "2026-03-01T00:00:00.000Z", "2026-03-25T23:00:00.000Z"},
      {"2026-05-01T15:00:00.000Z", "anything", "2026-04-30T23:00:00.000Z", "2026-05-01T23:00:00.000Z"},
  };
  for (const auto& c : cases) {
    const auto period = periodRange(at(owner, c.now), c.name);
    EXPECT_EQ(period.from, c.from) << c.name << " at " << c.now;
    EXPECT_EQ(period.to, c.to) << c.name << " at " << c.now;
  }
}

TEST_F(ReportsTest, DatesAndInstantsFromACallerAreChecked) {
  // The last day given is included, so 30 April ends the range at the midnight that opens 1 May.
  const auto days = dateRange("2026-04-01", "2026-04-30");
  EXPECT_EQ(days.from, april.from);
  EXPECT_EQ(days.to, april.to);
  // An offset is converted to UTC and milliseconds are filled in, giving the same text form as the
  // created_at values.
  EXPECT_EQ(instantRange("2026-05-01T00:00:00+01:00", "2026-05-02T00:00:00Z").from, "2026-04-30T23:00:00.000Z");
  // In turn: a day that does not exist, a thirteenth month, missing zero padding, a word, a
  // reversed range and trailing text.
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"2026-02-30", "2026-03-01"}, {"2026-13-01", "2026-13-02"}, {"2026-4-1", "2026-04-02"},
           {"yesterday", "2026-04-02"}, {"2026-04-02", "2026-04-01"}, {"2026-04-01x", "2026-04-02"}}) {
    EXPECT_EQ(refusal([&] { dateRange(from, to); }).code(), "invalid") << from << " " << to;
  }
  EXPECT_EQ(refusal([&] { instantRange("2026-05-02T00:00:00Z", "2026-05-01T00:00:00Z"); }).code(), "invalid");
  EXPECT_EQ(refusal([&] { instantRange("today", "2026-05-01T00:00:00Z"); }).code(), "invalid");
}

TEST_F(ReportsTest, ReturnsCountWhenTheyHappenAndMethodsChannelsAndBalancesAddUp) {
  const auto shirt = product("قميص");
  // Last month: 3 shirts at 100 DH, cost 60 DH each; two come back today, one restocked.
  const auto old = sale({.at = "2026-04-10T10:00:00.000Z", .total = 30000, .cost = 18000}, {{"cash", 30000}});
  const auto oldLine = line(old, shirt, 3, 10000, 6000);
  giveBack(old, oldLine, 1, 10000, 6000, "2026-05-01T09:00:00.000Z");
  giveBack(old, oldLine, 1, 10000, 0, "2026-05-01T09:30:00.000Z");  // not put back on the shelf
  // Today: a counter sale paid by cash and card, a cash-on-delivery order, an order paid online.
  sale({.at = "2026-05-01T10:00:00.000Z", .total = 20000, .cost = 12000, .discount = 1000, .tax = 3000},
       {{"cash", 5000}, {"card", 15000}});
  sale({.at = "2026-05-01T11:00:00.000Z", .total = 8000, .cost = 5000, .channel = "online", .deliveryFee = 2500},
       {{"cod", 8000}});
  sale({.at = "2026-05-01T12:00:00.000Z", .total = 4000, .cost = 1000, .channel = "online"}, {{"transfer", 4000}});
  db->run("INSERT INTO expenses (id, created_at, category, amount) VALUES ('e1', '2026-05-01T13:00:00.000Z', 'x', 3000)");
  db->run("INSERT INTO expenses (id, created_at, category, amount) VALUES ('e2', '2026-05-01T14:00:00.000Z', 'x', -500)");
  db->run("INSERT INTO customers (id, name, balance, created_at) VALUES ('c1', 'a', 7000, 'x'), ('c2', 'b', -100, 'x')");
  db->run("INSERT INTO customers (id, name, balance, created_at, active) VALUES ('c3', 'c', 900, 'x', 0)");
  db->run("INSERT INTO suppliers (id, name, balance, created_at) VALUES ('s1', 'a', 12000, 'x')");

  // Net sales are 20000 + 8000 + 4000 = 32000, and the discount of 1000 on top gives the gross.
  // The delivery fee of 2500 is in neither. Both refunds belong to today although the sale was in
  // April, leaving 12000 of revenue. The negative expense reduces the sum: 3000 - 500 = 2500.
  const auto summary = salesSummary(at(owner, now), today);
  EXPECT_EQ(summary["salesCount"], 3);
  EXPECT_EQ(summary["grossSales"], 33000);
  EXPECT_EQ(summary["discounts"], 1000);
  EXPECT_EQ(summary["netSales"], 32000);
  EXPECT_EQ(summary["tax"], 3000);
  EXPECT_EQ(summary["refunds"], 20000);
  EXPECT_EQ(summary["netRevenue"], 12000);
  EXPECT_EQ(summary["cogs"], 18000 - 6000);  // the unshelved shirt stays in the cost of goods sold
  EXPECT_EQ(summary["grossProfit"], 0);
  EXPECT_EQ(summary["grossMarginBp"], 0);
  EXPECT_EQ(summary["expenses"], 2500);
  EXPECT_EQ(summary["netProfit"], -2500);
  // 32000 over 3 sales is 10666.67, rounded to the nearest unit; refunds do not lower it.
  EXPECT_EQ(summary["averageBasket"], 10667);
  // The 8000 paid as cod appears under no method, while credit is listed even at zero.
  EXPECT_EQ(summary["byMethod"], (nlohmann::json{{"cash", 5000}, {"card", 15000}, {"transfer", 4000}, {"credit", 0}}));
  EXPECT_EQ(summary["byChannel"]["shop"],
            (nlohmann::json{{"salesCount", 1}, {"netSales", 20000}, {"refunds", 20000}, {"netRevenue", 0},
                            {"cogs", 6000}, {"grossProfit", -6000}, {"deliveryFees", 0}}));
  EXPECT_EQ(summary["byChannel"]["online"],
            (nlohmann::json{{"salesCount", 2}, {"netSales", 12000}, {"refunds", 0}, {"netRevenue", 12000},
                            {"cogs", 6000}, {"grossProfit", 6000}, {"deliveryFees", 2500}}));
  // Neither the negative balance of c2 nor the 900 of the inactive c3 enters the sum.
  EXPECT_EQ(summary["receivables"], 7000);
  EXPECT_EQ(summary["payables"], 12000);

  // Last month keeps its own figures.
  const auto lastMonth = salesSummary(at(owner, now), april);
  EXPECT_EQ(lastMonth["netRevenue"], 30000);
  EXPECT_EQ(lastMonth["cogs"], 18000);
  EXPECT_EQ(lastMonth["refunds"], 0);
  // The margin is in basis points: (30000 - 18000) / 30000 is 40%, or 4000.
  EXPECT_EQ(lastMonth["grossMarginBp"], 4000);
}

TEST_F(ReportsTest, AnEmptyPeriodIsZerosAndRefundsAloneGiveANegativeRevenue) {
  const auto summary = salesSummary(at(manager, now), today);
  // With no sales the basket average and the margin have nothing to divide by, and both come out
  // as zero.
  for (const auto* field : {"salesCount", "netSales", "refunds", "netRevenue", "cogs", "grossMarginBp", "expenses",
                            "averageBasket"}) {
    EXPECT_EQ(summary[field], 0) << field;
  }
  EXPECT_EQ(summary["online"]["oldestDue"], nullptr);

  const auto old = sale({.at = "2026-04-10T10:00:00.000Z", .total = 10000, .cost = 4000});
  giveBack(old, line(old, product("قلم"), 1, 10000, 4000), 1, 10000, 4000, "2026-05-01T09:00:00.000Z");
  const auto refundsOnly = salesSummary(at(manager, now), today);
  EXPECT_EQ(refundsOnly["netRevenue"], -10000);
  EXPECT_EQ(refundsOnly["grossProfit"], -6000);
  // Dividing -6000 by -10000 would show a healthy 60%, so a revenue below zero reports a margin of
  // zero.
  EXPECT_EQ(refundsOnly["grossMarginBp"], 0);
}

TEST_F(ReportsTest, OnlyReportUsersSeeTheFigures) {
  const auto ctx = at(cashier, now);
  EXPECT_EQ(refusal([&] { salesSummary(ctx, today); }).code(), "forbidden");
  EXPECT_EQ(refusal([&] { topProducts(ctx, today); }).code(), "forbidden");
  EXPECT_EQ(refusal([&] { salesByUser(ctx, today); }).code(), "forbidden");
  // The daily series is open to a cashier, and it has its three days even without a sale.
  EXPECT_EQ(dailySeries(ctx, 3).size(), 3u);
}

TEST_F(ReportsTest, TopProductsCountWhatStayedSoldPerChannel) {
  const auto pen = product("قلم");
  const auto bag = product("حقيبة");
  const auto gone = product("محذوف");
  // This sale's total stays zero, since product figures come from the lines alone.
  const auto s1 = sale({.at = "2026-05-01T10:00:00.000Z"});
  line(s1, pen, 4, 500, 200);
  const auto bagLine = line(s1, bag, 2, 3000, 1000);
  line(s1, gone, 9, 9000, 1);
  giveBack(s1, bagLine, 1, 2800, 1000, "2026-05-01T11:00:00.000Z");
  const auto web = sale({.at = "2026-05-01T12:00:00.000Z", .channel = "online"});
  line(web, pen, 1, 500, 200);
  line(sale({.at = "2026-04-30T22:59:59.999Z"}), bag, 10, 3000, 1000);  // yesterday in the shop
  db->run("DELETE FROM products WHERE id = ?", store::Params::array({gone}));

  // The bag earns 2 × 3000 less the 2800 actually refunded, so 3200, not the 3000 that the unit
  // price would give. It leads the pen, which sold 5 pieces for 2500, so quantity does not set the
  // order. The deleted product would have come first with 81000, but it is left out.
  const auto rows = topProducts(at(owner, now), today);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (nlohmann::json{{"product_id", bag}, {"name", "حقيبة"}, {"qty", 1}, {"revenue", 3200},
                                     {"cost", 1000}, {"profit", 2200}}));
  EXPECT_EQ(rows[1]["qty"], 5);
  EXPECT_EQ(rows[1]["revenue"], 2500);
  EXPECT_EQ(rows[1]["profit"], 1500);

  const auto online = topProducts(at(owner, now), today, 20, "online");
  ASSERT_EQ(online.size(), 1u);
  EXPECT_EQ(online[0]["qty"], 1);
  EXPECT_EQ(topProducts(at(owner, now), today, 0).size(), 1u);  // the limit is at least one
  // An unknown channel is refused instead of giving an empty list.
  EXPECT_EQ(refusal([&] { topProducts(at(owner, now), today, 20, "web"); }).code(), "invalid");
}

TEST_F(ReportsTest, SellersAreCounterSalesAfterRefunds) {
  const auto s1 = sale({.at = "2026-05-01T10:00:00.000Z", .total = 5000});
  giveBack(s1, line(s1, product("قلم"), 1, 5000, 0), 1, 2000, 0, "2026-05-01T11:00:00.000Z");
  sale({.at = "2026-05-01T10:30:00.000Z", .total = 1000});
  sale({.at = "2026-05-01T10:40:00.000Z", .total = 9999, .channel = "online"});
  // No user has this id, yet the sale must keep its row, with a dash for the name. The total of
  // 1000 picks out exactly one sale here.
  db->run("UPDATE sales SET user_id = 'left-the-shop' WHERE total = 1000");

  // The cashier's 5000 less the 2000 refunded gives 3000, and the sale still counts as one. The
  // online order of 9999 is credited to nobody.
  const auto rows = salesByUser(at(owner, now), today);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (nlohmann::json{{"user_id", cashier.id}, {"name", cashier.name}, {"sales", 1}, {"total", 3000}}));
  EXPECT_EQ(rows[1]["name"], "—");
}

TEST_F(ReportsTest, TheDailySeriesHasEveryLocalDayOldestFirst) {
  sale({.at = "2026-04-29T23:30:00.000Z", .total = 700});  // 30 April, 00:30 in the shop
  sale({.at = "2026-05-01T10:00:00.000Z", .total = 1000});
  sale({.at = "2026-05-01T11:00:00.000Z", .total = 400, .channel = "online"});
  sale({.at = "2026-04-28T22:59:00.000Z", .total = 5});  // before the first day

  // Three days include today, so the first opens at 23:00 UTC on 28 April, one minute after the
  // sale of 5.
  const auto series = dailySeries(at(cashier, now), 3);
  ASSERT_EQ(series.size(), 3u);
  EXPECT_EQ(series[0], (nlohmann::json{{"day", "2026-04-29"}, {"total", 0}, {"count", 0}, {"online", 0}}));
  EXPECT_EQ(series[1], (nlohmann::json{{"day", "2026-04-30"}, {"total", 700}, {"count", 1}, {"online", 0}}));
  // The online figure is a part of the total, not an addition to it: 1000 + 400 = 1400.
  EXPECT_EQ(series[2], (nlohmann::json{{"day", "2026-05-01"}, {"total", 1400}, {"count", 2}, {"online", 400}}));
}

}  // namespace
}  // namespace qasirola::accounts::testing
