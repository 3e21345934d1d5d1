// The running sums behind the reports against a scan of every sale, on a small generated shop that
// spans a year's end, after the changes a shop's history sees: returns, sales moved, a sale deleted.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "accounts/reports_period.h"
#include "accounts/reports_totals.h"
#include "bench/shop_generator.h"
#include "store/database.h"

namespace qasirola::accounts {
namespace {

nlohmann::json asJson(const PeriodSales& sales) {
  const auto channel = [](const ChannelSales& c) {
    return nlohmann::json::array({c.count, c.subtotal, c.discount, c.total, c.tax, c.costTotal, c.deliveryFee});
  };
  nlohmann::json methods = nlohmann::json::object();
  for (const auto& [method, amount] : sales.byMethod) {
    if (amount != 0) methods[method] = amount;
  }
  return {{"shop", channel(sales.shop)}, {"online", channel(sales.online)}, {"methods", methods}};
}

// Every product the scan finds, and no other: not even one whose lines all moved away, which
// leaves a row of zeros in the sums.
nlohmann::json asJson(const ProductSalesById& products) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [id, p] : products) out[id] = {p.qty, p.revenue, p.cost};
  return out;
}

class ReportSumsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bench::ShopShape shape;
    shape.sales = 3000;
    shape.products = 60;
    shape.customers = 20;
    shape.days = 100;
    shape.firstDay = "2025-11-10";
    shop_ = new bench::ShopDatabase(bench::makeShop(shape));
    auto& db = *shop_->db;
    // Some lines come back, some of them twice, with amounts of their own.
    db.run(R"(INSERT INTO returns (id, number, sale_id, created_at, user_id, total, cost_total, refund_method)
              SELECT 'r' || l.id, row_number() OVER (), l.sale_id, '2026-02-20T10:00:00.000Z', 'u', l.unit_price, 0, 'cash'
              FROM sale_lines l WHERE l.rowid % 37 = 0)");
    db.run(R"(INSERT INTO return_lines (id, return_id, sale_line_id, qty, amount)
              SELECT 'rl' || l.id, 'r' || l.id, l.id, 1, l.unit_price - 10 FROM sale_lines l WHERE l.rowid % 37 = 0)");
    db.run("UPDATE sale_lines SET returned_qty = 1 WHERE rowid % 37 = 0");
    db.run(R"(INSERT INTO return_lines (id, return_id, sale_line_id, qty, amount)
              SELECT 'rm' || l.id, 'r' || l.id, l.id, 0, 5 FROM sale_lines l WHERE l.rowid % 74 = 0)");
    // Website orders, a sale moved into the next month and one deleted with its lines and payments.
    db.run("UPDATE sales SET channel = 'online', delivery_fee = 2500 WHERE rowid % 11 = 0");
    // The one sale of a product moves to the next month: the product leaves the month it was in.
    db.run("UPDATE sale_lines SET product_id = 'sold-once' WHERE sale_id = (SELECT id FROM sales WHERE rowid = 100)");
    db.run("UPDATE sales SET created_at = '2026-01-01T00:00:00.000Z' WHERE rowid = 100");
    db.run("DELETE FROM sales WHERE rowid = 200 AND NOT EXISTS (SELECT 1 FROM returns r WHERE r.sale_id = sales.id)");
    db.run("UPDATE sale_payments SET amount = amount + 1 WHERE rowid % 13 = 0");
  }
  static void TearDownTestSuite() { delete shop_; }

  static bench::ShopDatabase* shop_;
};

bench::ShopDatabase* ReportSumsTest::shop_ = nullptr;

TEST_F(ReportSumsTest, SumsEqualAScanForEveryKindOfPeriod) {
  auto& db = *shop_->db;
  const std::vector<Period> periods = {
      dateRange("2025-01-01", "2025-12-31"),                                  // a local year
      dateRange("2025-11-01", "2026-02-28"),                                  // months across the year's end
      dateRange("2025-12-15", "2026-01-20"),
      dateRange("2026-01-01", "2026-01-01"),                                  // one day
      instantRange("2025-11-20T13:17:00Z", "2026-01-05T08:00:00.500Z"),       // ragged ends
      instantRange("2025-12-01T00:00:00Z", "2026-01-01T00:00:00Z"),           // exactly one UTC month
      instantRange("2025-12-31T23:00:00Z", "2025-12-31T23:00:00Z"),           // empty
      instantRange("2024-01-01T00:00:00Z", "2030-01-01T00:00:00Z"),           // everything
  };
  for (const auto& period : periods) {
    SCOPED_TRACE(period.from + " .. " + period.to);
    EXPECT_EQ(asJson(periodSales(db, period)), asJson(scanPeriodSales(db, period)));
    for (const auto& channel : std::vector<std::optional<std::string>>{std::nullopt, "shop", "online"}) {
      EXPECT_EQ(asJson(productSales(db, period, channel)), asJson(scanProductSales(db, period, channel)));
    }
  }
  // The shop really has figures in those periods.
  EXPECT_GT(scanPeriodSales(db, periods[1]).online.count, 0);
  EXPECT_GT(asJson(scanProductSales(db, periods[1], std::nullopt)).size(), 10u);
}

}  // namespace
}  // namespace qasirola::accounts
