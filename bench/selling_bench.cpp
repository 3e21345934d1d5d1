// Selling at the counter on a busy shop's year: priceCart and postSale of a five-line cart, beside
// the bare SQL of the same writes (prepared statements, no pricing, no checks) in the same run.
// QASIROLA_BENCH_SALES overrides the number of generated sales (300,000 by default) for a quicker
// run; QASIROLA_BENCH_CACHE keeps the image between runs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/latencies.h"
#include "bench/sql_statement.h"
#include "bench/shop_generator.h"
#include "selling/cart.h"
#include "selling/sale_posting.h"
#include "store/clock.h"
#include "store/database.h"
#include "store/journal.h"

namespace qasirola::bench {
namespace {

using nlohmann::json;
using store::Database;

// Shared by nextCart and the bare SQL loop, so the runs being compared write the same number of
// lines per sale.
constexpr int kLines = 5;

store::DomainContext cashierContext(ShopDatabase& busy) {
  return {*busy.db, store::Actor{busy.shop.cashierId, "أمين الصندوق 1", "cashier"}, std::nullopt, {}};
}

// Five different products, moving through the catalogue from one call to the next.
std::vector<selling::CartLine> nextCart(const GeneratedShop& shop, std::size_t& cursor) {
  // The cursor belongs to the caller and steps by 7 per line, wrapping at the end of the
  // catalogue. Quantities go 1, 2, 1, 2, 1, so a cart holds seven pieces. The catalogue must not
  // be empty, since its size is the divisor.
  std::vector<selling::CartLine> lines;
  for (int i = 0; i < kLines; ++i) {
    cursor = (cursor + 7) % shop.productIds.size();
    lines.push_back({.productId = shop.productIds[cursor], .qty = static_cast<double>(1 + i % 2)});
  }
  return lines;
}

// busyShop builds the shop on its first call in the process, before the timed loop; later calls
// return the same one. Building the cart counts in the time here, since nextCart runs inside the
// loop.
void BM_PriceCartFiveLines(benchmark::State& state) {
  ShopDatabase& busy = busyShop();
  const auto ctx = cashierContext(busy);
  std::size_t cursor = 0;
  const selling::CartDiscount discount{"percent", 500};
  for (auto _ : state) {
    const auto lines = nextCart(busy.shop, cursor);
    benchmark::DoNotOptimize(selling::priceCart(ctx, lines, discount));
  }
}
BENCHMARK(BM_PriceCartFiveLines)->Unit(benchmark::kMicrosecond);

// Each iteration posts a sale that stays in the shared database, so benchmarks that run later see
// it. The latencies cover postSale alone: the request is built before start(), although the
// benchmark's own loop time includes it.
void BM_PostSaleFiveLines(benchmark::State& state) {
  ShopDatabase& busy = busyShop();
  const auto ctx = cashierContext(busy);
  std::size_t cursor = 0;
  Latencies latencies;
  for (auto _ : state) {
    // Generated prices are at most 90,050, so seven pieces come to 630,350 at most and the cash
    // tendered covers every cart.
    selling::SaleRequest request{.lines = nextCart(busy.shop, cursor), .payments = {{"cash", 100'000'000}}};
    latencies.start();
    benchmark::DoNotOptimize(selling::postSale(ctx, request));
    latencies.stop();
  }
  latencies.report(state);
}
BENCHMARK(BM_PostSaleFiveLines)->Unit(benchmark::kMicrosecond);

// ---- The same writes as bare SQL ------------------------------------------------------------

void BM_BareSqlSaleFiveLines(benchmark::State& state) {
  ShopDatabase& busy = busyShop();
  sqlite3* raw = busy.db->raw();
  const GeneratedShop& shop = busy.shop;
  const std::string user = shop.cashierId;
  const std::string session = shop.openSessionId;
  {
    // Prepared once before the loop, so an iteration pays for binding and running but not for
    // parsing SQL. BEGIN IMMEDIATE takes the write lock up front instead of at the first write.
    Statement begin(raw, "BEGIN IMMEDIATE");
    Statement commit(raw, "COMMIT");
    // generateShop leaves this counter at the number of its last sale, so the upsert takes its
    // update branch: after 300,000 generated sales and no others, the first one here is 300,001.
    Statement bump(raw, "INSERT INTO counters (name, value) VALUES ('sale', 1) ON CONFLICT(name) DO UPDATE SET value = value + 1");
    Statement counter(raw, "SELECT value FROM counters WHERE name = 'sale'");
    Statement sale(raw, R"(INSERT INTO sales (id, number, created_at, user_id, session_id, customer_id, customer_name,
        customer_phone, subtotal, discount, tax, total, cost_total, paid, change_due, credit, status, note)
        VALUES (?, ?, ?, ?, ?, NULL, NULL, NULL, ?, 0, ?, ?, ?, ?, ?, 0, 'completed', NULL))");
    Statement saleLine(raw, R"(INSERT INTO sale_lines (id, sale_id, product_id, color_id, size_id, name, qty, unit_price,
        unit_cost, line_discount, cart_discount, tax_rate, tax, total) VALUES (?, ?, ?, NULL, NULL, ?, ?, ?, ?, 0, 0, ?, ?, ?))");
    Statement movement(raw, R"(INSERT INTO stock_movements (id, item_key, product_id, variant_id, delta, kind, ref_type,
        ref_id, unit_cost, note, user_id, created_at, sync_state) VALUES (?, ?, ?, NULL, ?, 'sale', 'sale', ?, ?, NULL, ?, ?, 'local'))");
    Statement stock(raw, "UPDATE stock_items SET qty = qty + ?, updated_at = ? WHERE item_key = ?");
    Statement payment(raw, "INSERT INTO sale_payments (id, sale_id, method, amount) VALUES (?, ?, 'cash', ?)");
    // Run again in each transaction, because the entry to chain to is the one the previous
    // iteration appended.
    Statement lastHash(raw, "SELECT hash FROM journal ORDER BY seq DESC LIMIT 1");
    Statement journal(raw, R"(INSERT INTO journal (at, type, ref_id, user_id, digest, prev_hash, hash)
        VALUES (?, 'sale', ?, ?, ?, ?, ?))");

    std::size_t cursor = 0;
    Latencies latencies;
    for (auto _ : state) {
      latencies.start();
      begin.run();
      const std::string saleId = store::newId();
      const std::string at = store::nowIso();
      bump.run();
      const std::int64_t number = counter.firstInteger();
      json lines = json::array();
      std::int64_t total = 0, cost = 0, tax = 0;
      for (int i = 0; i < kLines; ++i) {
        cursor = (cursor + 7) % shop.productIds.size();
        const std::int64_t qty = 1 + i % 2;
        const std::int64_t price = shop.productPrices[cursor];
        // The cost is taken as 60% of the price rather than looked up. Prices are treated as
        // holding 20% tax, so the tax is 2000/12000 of the amount, one sixth: 2 pieces at 12,000
        // hold 24,000 / 6 = 4,000.
        const std::int64_t lineCost = price * 6 / 10;
        const std::int64_t lineTax = price * qty / 6;
        lines.push_back({{"id", store::newId()}, {"product_id", shop.productIds[cursor]}, {"color_id", nullptr},
                         {"size_id", nullptr}, {"name", "قميص Atlas - قطن 100%"}, {"qty", qty}, {"unit_price", price},
                         {"unit_cost", lineCost}, {"line_discount", 0}, {"cart_discount", 0}, {"tax", lineTax},
                         {"total", price * qty}});
        total += price * qty;
        cost += lineCost * qty;
        tax += lineTax;
      }
      const std::int64_t paid = 100'000'000;
      sale.text(1, saleId).integer(2, number).text(3, at).text(4, user).text(5, session).integer(6, total)
          .integer(7, tax).integer(8, total).integer(9, cost).integer(10, paid).integer(11, paid - total).run();
      for (const auto& line : lines) {
        const std::string productId = line["product_id"];
        // The key generateShop gives the stock row of a product itself, as opposed to a variant.
        // With another prefix the UPDATE below would match no row and report no error.
        const std::string key = "p:" + productId;
        const std::int64_t qty = line["qty"];
        saleLine.text(1, line["id"]).text(2, saleId).text(3, productId).text(4, line["name"]).integer(5, qty)
            .integer(6, line["unit_price"]).integer(7, line["unit_cost"]).integer(8, 2000).integer(9, line["tax"])
            .integer(10, line["total"]).run();
        // The movement and the stock row take the same negative change, which keeps the two in
        // step.
        movement.text(1, store::newId()).text(2, key).text(3, productId).integer(4, -qty).text(5, saleId)
            .integer(6, line["unit_cost"]).text(7, user).text(8, at).run();
        stock.integer(1, -qty).text(2, at).text(3, key).run();
      }
      payment.text(1, store::newId()).text(2, saleId).integer(3, total).run();

      // The digest depends on the order of the array, and random ids do not come sorted.
      // generateShop orders the lines of its records by id too.
      std::sort(lines.begin(), lines.end(), [](const json& a, const json& b) { return a["id"] < b["id"]; });
      const json record = {{"sale",
                            {{"id", saleId}, {"number", number}, {"created_at", at}, {"user_id", user},
                             {"customer_id", nullptr}, {"subtotal", total}, {"discount", 0}, {"tax", tax},
                             {"total", total}, {"cost_total", cost}, {"paid", paid}, {"change_due", paid - total},
                             {"credit", 0}}},
                           {"lines", lines},
                           {"payments", {{{"method", "cash"}, {"amount", total}}}}};
      const std::string digest = store::sha256Hex(store::canonicalJson(record));
      const std::string prev = lastHash.firstText();
      // The layout of JournalWriter::append: previous hash, time, type, reference, user and digest
      // joined by "|". Change both together, or one chain would hold two formats.
      const std::string hash = store::sha256Hex(prev + "|" + at + "|sale|" + saleId + "|" + user + "|" + digest);
      journal.text(1, at).text(2, saleId).text(3, user).text(4, digest).text(5, prev).text(6, hash).run();
      commit.run();
      latencies.stop();
    }
    latencies.report(state);
  }
  // The rows were written behind the Database's back; it only needs to know it changed.
  busy.db->markDirty();
}
BENCHMARK(BM_BareSqlSaleFiveLines)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qasirola::bench

BENCHMARK_MAIN();
