// The generated shop the benchmarks measure must be a shop the program itself could have written:
// a journal that verifies, stock that is the sum of its movements, balances that are the sums of
// their ledgers, nothing returned beyond what was sold.
#include <gtest/gtest.h>

#include "bench/shop_generator.h"
#include "store/database.h"
#include "store/journal.h"

namespace qasirola::accounts {
namespace {

std::int64_t count(store::Database& db, const char* sql) { return store::integerOrZero(db.value(sql)); }

TEST(GeneratedShop, AnOlderShopWithVariantsPurchasesAndReturnsHoldsTogether) {
  bench::ShopShape shape;
  shape.sales = 4000;
  shape.products = 80;
  shape.customers = 30;
  shape.days = 60;
  shape.variants = 40;
  shape.suppliers = 3;
  shape.returnsPerThousand = 40;
  shape.saleMovements = true;
  auto shop = bench::makeShop(shape);
  auto& db = *shop.db;

  EXPECT_EQ(count(db, "SELECT count(*) FROM variants"), 40);
  EXPECT_GT(count(db, "SELECT count(*) FROM purchases"), 5);
  EXPECT_GT(count(db, "SELECT count(*) FROM returns"), 100);

  const auto journal = store::verifyJournal(db);
  EXPECT_TRUE(journal.ok) << journal.reason << " at " << journal.brokenAt.value_or(-1);

  EXPECT_EQ(count(db, R"(SELECT count(*) FROM stock_items s WHERE s.variant_id IS NULL AND s.qty !=
                           (SELECT COALESCE(SUM(delta), 0) FROM stock_movements m WHERE m.item_key = s.item_key))"),
            0);
  EXPECT_EQ(count(db, "SELECT count(*) FROM stock_items WHERE qty < 0"), 0);
  EXPECT_EQ(count(db, "SELECT count(*) FROM sale_lines WHERE returned_qty > qty"), 0);
  EXPECT_EQ(count(db, R"(SELECT count(*) FROM sales s WHERE refunded_total !=
                           (SELECT COALESCE(SUM(r.total), 0) FROM returns r WHERE r.sale_id = s.id))"),
            0);
  EXPECT_EQ(count(db, R"(SELECT count(*) FROM suppliers s WHERE balance !=
                           (SELECT COALESCE(SUM(amount), 0) FROM supplier_ledger l WHERE l.supplier_id = s.id))"),
            0);
  EXPECT_GT(count(db, "SELECT count(*) FROM suppliers WHERE balance > 0"), 0);
}

}  // namespace
}  // namespace qasirola::accounts
