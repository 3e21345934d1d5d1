// Receiving goods on a busy shop's year: postPurchase of 200 lines (a large delivery) with a supplier,
// part paid in cash from the open drawer, beside the bare SQL of the same reads and writes
// (prepared statements, no checks) in the same run. Both print their median beside the 50 ms bound.
// QASIROLA_BENCH_SALES overrides the number of generated sales (300,000 by default) for a quicker
// run; QASIROLA_BENCH_CACHE keeps the image between runs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "accounts/purchases.h"
#include "accounts/suppliers.h"
#include "bench/latencies.h"
#include "bench/shop_generator.h"
#include "bench/sql_statement.h"
#include "store/clock.h"
#include "store/database.h"
#include "store/journal.h"

namespace qasirola::bench {
namespace {

using nlohmann::json;

constexpr int kLines = 200;
// In microseconds, like p50_us, so the two counters can be read side by side; going over it fails
// nothing.
constexpr double kBoundUs = 50'000;

// The busy shop with a supplier to buy from.
struct BusyShop {
  ShopDatabase& shop;
  std::string supplierId;
};

// Saves the supplier on the first call only; both benchmarks then buy from the same one in the
// same database, so purchases posted by the first are still there when the second runs.
BusyShop& shopWithSupplier() {
  static BusyShop busy = [] {
    ShopDatabase& shop = busyShop();
    const store::DomainContext ctx{*shop.db, store::Actor{shop.shop.ownerId, "المالك", "owner"}, std::nullopt, {}};
    return BusyShop{shop, accounts::saveSupplier(ctx, {.name = "شركة التوزيع"})};
  }();
  return busy;
}

struct Line {
  std::string productId;
  std::int64_t qty;
  std::int64_t unitCost;
};

// 200 different products, moving through the catalogue from one delivery to the next.
std::vector<Line> nextDelivery(const GeneratedShop& shop, std::size_t& cursor) {
  std::vector<Line> lines;
  for (int i = 0; i < kLines; ++i) {
    // Steps of 7 return to a product only after size / gcd(size, 7) lines, so the 200 products
    // differ only if that is at least 200. The catalogue must not be empty, as its size is the
    // divisor.
    cursor = (cursor + 7) % shop.productIds.size();
    // Quantities cycle from 1 to 12 (i = 12 gives 1 again). The cost is 60% of the price,
    // multiplied before dividing because 6 / 10 alone would be 0 in integers: 12950 gives 7770.
    lines.push_back({shop.productIds[cursor], 1 + i % 12, shop.productPrices[cursor] * 6 / 10});
  }
  return lines;
}

void reportBound(benchmark::State& state) { state.counters["bound_us"] = kBoundUs; }

void BM_PostPurchase200Lines(benchmark::State& state) {
  BusyShop& busy = shopWithSupplier();
  const GeneratedShop& shop = busy.shop.shop;
  const store::DomainContext ctx{*busy.shop.db, store::Actor{shop.ownerId, "المالك", "owner"}, std::nullopt, {}};
  std::size_t cursor = 0;
  Latencies latencies;
  for (auto _ : state) {
    // Built before latencies.start(), so the percentiles cover postPurchase alone, while Google
    // Benchmark's own mean also includes this preparation.
    accounts::PurchaseInput input{.supplierId = busy.supplierId, .paid = 1000, .sessionId = shop.openSessionId};
    for (const auto& line : nextDelivery(shop, cursor)) {
      input.lines.push_back({.productId = line.productId, .qty = line.qty, .unitCost = line.unitCost});
    }
    latencies.start();
    benchmark::DoNotOptimize(accounts::postPurchase(ctx, input));
    latencies.stop();
  }
  latencies.report(state);
  reportBound(state);
}
BENCHMARK(BM_PostPurchase200Lines)->Unit(benchmark::kMillisecond);

void BM_BareSqlPurchase200Lines(benchmark::State& state) {
  BusyShop& busy = shopWithSupplier();
  sqlite3* raw = busy.shop.db->raw();
  const GeneratedShop& shop = busy.shop.shop;
  const std::string user = shop.ownerId;
  const std::string session = shop.openSessionId;
  {
    // The statements are made once, ahead of the loop, and reused by each iteration. IMMEDIATE
    // takes SQLite's write lock at the start of the transaction instead of at its first write.
    Statement begin(raw, "BEGIN IMMEDIATE");
    Statement commit(raw, "COMMIT");
    // The first purchase inserts 1 and later ones add 1, so this has to run before the counter is
    // read back, inside the same transaction.
    Statement bump(raw,
                   "INSERT INTO counters (name, value) VALUES ('purchase', 1) ON CONFLICT(name) DO UPDATE SET value = value + 1");
    Statement counter(raw, "SELECT value FROM counters WHERE name = 'purchase'");
    Statement purchase(raw, R"(INSERT INTO purchases (id, number, supplier_id, created_at, user_id, total, paid, reference,
        note) VALUES (?, ?, ?, ?, ?, ?, ?, NULL, NULL))");
    Statement productCost(raw, "SELECT cost FROM products WHERE id = ?");
    Statement held(raw, "SELECT qty FROM stock_items WHERE item_key = ?");
    Statement setCost(raw, "UPDATE products SET cost = ?, updated_at = ? WHERE id = ?");
    Statement purchaseLine(raw, R"(INSERT INTO purchase_lines (id, purchase_id, product_id, variant_id, qty, unit_cost,
        total) VALUES (?, ?, ?, NULL, ?, ?, ?))");
    // Bind positions count the question marks, not the columns: position 4 is delta, the fifth
    // column, because variant_id is a literal NULL. Turning a literal into a parameter shifts the
    // positions after it.
    Statement movement(raw, R"(INSERT INTO stock_movements (id, item_key, product_id, variant_id, delta, kind, ref_type,
        ref_id, unit_cost, note, user_id, created_at, sync_state)
        VALUES (?, ?, ?, NULL, ?, 'purchase', 'purchase', ?, ?, NULL, ?, ?, 'local'))");
    Statement stock(raw, "UPDATE stock_items SET qty = qty + ?, updated_at = ? WHERE item_key = ?");
    Statement ledger(raw, R"(INSERT INTO supplier_ledger (id, supplier_id, kind, amount, method, ref_id, note, user_id,
        session_id, created_at) VALUES (?, ?, ?, ?, ?, ?, NULL, ?, ?, ?))");
    Statement balance(raw, "UPDATE suppliers SET balance = balance + ? WHERE id = ?");
    Statement cashOut(raw, R"(INSERT INTO cash_moves (id, session_id, kind, amount, reason, user_id, created_at, category,
        source) VALUES (?, ?, 'out', ?, ?, ?, ?, 'أداء مورد', 'counter'))");
    Statement lastHash(raw, "SELECT hash FROM journal ORDER BY seq DESC LIMIT 1");
    Statement journal(raw, R"(INSERT INTO journal (at, type, ref_id, user_id, digest, prev_hash, hash)
        VALUES (?, 'purchase', ?, ?, ?, ?, ?))");

    std::size_t cursor = 0;
    Latencies latencies;
    for (auto _ : state) {
      const auto lines = nextDelivery(shop, cursor);
      latencies.start();
      begin.run();
      const std::string id = store::newId();
      const std::string at = store::nowIso();
      bump.run();
      const std::int64_t number = counter.firstInteger();
      std::int64_t total = 0;
      // Summed ahead of the line loop because the purchase row, which carries the total, is
      // inserted before its lines.
      for (const auto& line : lines) total += line.qty * line.unitCost;
      const std::int64_t paid = 1000;
      purchase.text(1, id).integer(2, number).text(3, busy.supplierId).text(4, at).text(5, user).integer(6, total)
          .integer(7, paid).run();
      json journalLines = json::array();
      for (const auto& line : lines) {
        const std::string key = "p:" + line.productId;
        const std::int64_t cost = productCost.text(1, line.productId).firstInteger();
        // Oversold stock counts as zero, so negative units don't distort the average. Cost and
        // quantity must both be read before the updates below, or the delivery would be counted
        // twice.
        const std::int64_t inStock = std::max<std::int64_t>(held.text(1, key).firstInteger(), 0);
        // Average cost weighted by quantity, rounded half up in integers by doubling both sides
        // and adding the unit count. 3 units at 100 plus 1 at 102 are worth 402, so (804 + 4) / 8
        // = 101, where plain division would give 100. With nothing in stock the result is exactly
        // the new unit cost. The divisor can't be zero, since each line has at least one unit.
        const std::int64_t averaged = (2 * (inStock * cost + line.qty * line.unitCost) + inStock + line.qty) /
                                      (2 * (inStock + line.qty));
        setCost.integer(1, averaged).text(2, at).text(3, line.productId).run();
        purchaseLine.text(1, store::newId()).text(2, id).text(3, line.productId).integer(4, line.qty)
            .integer(5, line.unitCost).integer(6, line.qty * line.unitCost).run();
        movement.text(1, store::newId()).text(2, key).text(3, line.productId).integer(4, line.qty).text(5, id)
            .integer(6, line.unitCost).text(7, user).text(8, at).run();
        // Adds to the stored quantity, not to the clamped one: -2 plus 5 gives 3. An item without
        // a stock row is left without one, as an UPDATE creates nothing.
        stock.integer(1, line.qty).text(2, at).text(3, key).run();
        journalLines.push_back(
            {{"productId", line.productId}, {"variantId", nullptr}, {"qty", line.qty}, {"unitCost", line.unitCost}});
      }
      // The purchase and its payment are separate ledger rows with opposite signs, and each is
      // followed by the same change to the balance. A total of 50000 with 1000 paid raises the
      // balance by 49000.
      ledger.text(1, store::newId()).text(2, busy.supplierId).text(3, "purchase").integer(4, total).null(5).text(6, id)
          .text(7, user).text(8, session).text(9, at).run();
      balance.integer(1, total).text(2, busy.supplierId).run();
      ledger.text(1, store::newId()).text(2, busy.supplierId).text(3, "payment").integer(4, -paid).text(5, "cash")
          .text(6, id).text(7, user).text(8, session).text(9, at).run();
      balance.integer(1, -paid).text(2, busy.supplierId).run();
      // The amount is positive here because the kind 'out' gives the direction, unlike the
      // ledger's negative payment.
      cashOut.text(1, store::newId()).text(2, session).integer(3, paid).text(4, "شراء رقم " + std::to_string(number))
          .text(5, user).text(6, at).run();

      const json payload = {{"number", number}, {"total", total}, {"paid", paid}, {"lines", journalLines}};
      const std::string digest = store::sha256Hex(store::canonicalJson(payload));
      // Must be read before this purchase's own journal row is inserted, since it takes the hash
      // with the highest seq.
      const std::string prev = lastHash.firstText();
      // Each hash covers the previous one, so changing an earlier entry breaks the chain after it.
      // The type, time, reference and user joined here must match the values stored in the row
      // below.
      const std::string hash = store::sha256Hex(prev + "|" + at + "|purchase|" + id + "|" + user + "|" + digest);
      journal.text(1, at).text(2, id).text(3, user).text(4, digest).text(5, prev).text(6, hash).run();
      commit.run();
      latencies.stop();
    }
    latencies.report(state);
    reportBound(state);
  }
  // The rows were written behind the Database's back; it only needs to know it changed.
  busy.shop.db->markDirty();
}
BENCHMARK(BM_BareSqlPurchase200Lines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qasirola::bench

BENCHMARK_MAIN();
