// The journal's costs on a busy shop's year: the owner's check, hashing, appending an entry, and a whole
// sale-sized transaction ending in its journal entry. QASIROLA_BENCH_SALES overrides the number of
// generated sales (300,000 by default) for a quicker run; QASIROLA_BENCH_CACHE keeps the image.

#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/latencies.h"
#include "bench/shop_generator.h"
#include "store/clock.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/settings.h"

namespace qasirola::bench {
namespace {

using nlohmann::json;
using store::Database;

std::chrono::nanoseconds processCpuTime() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// Keeps this thread, and the threads it starts, on the first two processors while it lives: the
// journal check measured on as many cores as a till has, whatever the machine running the bench.
class TwoProcessors {
 public:
  TwoProcessors() {
    pinned_ = sched_getaffinity(0, sizeof before_, &before_) == 0;
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
      if (CPU_ISSET(cpu, &before_)) {
        CPU_SET(cpu, &two);
        ++taken;
      }
    }
    pinned_ = pinned_ && sched_setaffinity(0, sizeof two, &two) == 0;
  }
  ~TwoProcessors() {
    if (pinned_) sched_setaffinity(0, sizeof before_, &before_);
  }
  TwoProcessors(const TwoProcessors&) = delete;
  TwoProcessors& operator=(const TwoProcessors&) = delete;

 private:
  cpu_set_t before_{};
  bool pinned_ = false;
};

// First, on the year's journal as generated: the benchmarks further down append to it.
//
// The owner's check as the program runs it: a read-only copy of the shop taken on the shop thread
// (copy_ms, the only time the counter waits), then the whole journal verified on that copy on two
// threads, on two processors. wall_ms is how long the owner waits; cpu_ms is the work of both.
void BM_VerifyJournal(benchmark::State& state) {
  ShopDatabase& busy = busyShop();
  const TwoProcessors till;
  for (auto _ : state) {
    const auto copyStart = threadCpuTime();
    auto copy = busy.db->readOnlyCopy();
    state.counters["copy_ms"] = std::chrono::duration<double, std::milli>(threadCpuTime() - copyStart).count();
    const auto wallStart = std::chrono::steady_clock::now();
    const auto cpuStart = processCpuTime();
    const auto result = store::verifyJournalSideBySide(*copy, 2);
    const auto wall = std::chrono::steady_clock::now() - wallStart;
    state.SetIterationTime(std::chrono::duration<double>(wall).count());
    state.counters["wall_ms"] = std::chrono::duration<double, std::milli>(wall).count();
    state.counters["cpu_ms"] = std::chrono::duration<double, std::milli>(processCpuTime() - cpuStart).count();
    copy.reset();
    if (!result.ok) {
      state.SkipWithError(("journal broken at " + std::to_string(result.brokenAt.value_or(-1)) + ": " + result.reason).c_str());
      break;
    }
    state.counters["entries"] = static_cast<double>(result.entries);
  }
}
// The shop's age names the run: a busy year's check and five years' have bounds of their own.
void shopYears(benchmark::internal::Benchmark* b) {
  const char* years = std::getenv("QASIROLA_BENCH_YEARS");
  b->ArgName("years")->Arg(years && std::string_view(years) == "5" ? 5 : 1);
}
BENCHMARK(BM_VerifyJournal)->Apply(shopYears)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The same check on one thread: the work the two threads share out.
void BM_VerifyJournalOneThread(benchmark::State& state) {
  ShopDatabase& busy = busyShop();
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = busy.db->readOnlyCopy();
    state.ResumeTiming();
    const auto result = store::verifyJournal(*copy);
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
    if (!result.ok) {
      state.SkipWithError(("journal broken at " + std::to_string(result.brokenAt.value_or(-1)) + ": " + result.reason).c_str());
      break;
    }
  }
}
BENCHMARK(BM_VerifyJournalOneThread)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Sha256(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) benchmark::DoNotOptimize(store::sha256Hex(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Sha256)->Arg(64)->Arg(256)->Arg(1024)->Arg(16384);

json fiveLineSaleRecord() {
  json lines = json::array();
  for (int i = 0; i < 5; ++i) {
    lines.push_back({{"id", store::newId()}, {"product_id", store::newId()}, {"color_id", nullptr},
                     {"size_id", nullptr}, {"name", "قميص Atlas - قطن 100%"}, {"qty", 1 + i % 2},
                     {"unit_price", 12950}, {"unit_cost", 8000}, {"line_discount", 0}, {"cart_discount", 0},
                     {"tax", 2158}, {"total", 12950}});
  }
  return {{"sale",
           {{"id", store::newId()}, {"number", 300001}, {"created_at", "2026-01-31T09:05:07.123Z"},
            {"user_id", store::newId()}, {"customer_id", nullptr}, {"subtotal", 90650}, {"discount", 0},
            {"tax", 15108}, {"total", 90650}, {"cost_total", 56000}, {"paid", 91000}, {"change_due", 350},
            {"credit", 0}}},
          {"lines", lines},
          {"payments", {{{"method", "cash"}, {"amount", 91000}}}}};
}

void BM_CanonicalJsonOfFiveLineSale(benchmark::State& state) {
  const json record = fiveLineSaleRecord();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = store::canonicalJson(record);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CanonicalJsonOfFiveLineSale);

// What verification and posting pay per sale for its digest: read the sale back, write it as
// canonical JSON and hash it.
void BM_SaleDigestOfStoredSale(benchmark::State& state) {
  ShopDatabase& busy = busyShop();
  Database& db = *busy.db;
  std::vector<std::string> ids;
  for (const auto& row : db.all("SELECT id FROM sales WHERE rowid % 97 = 0 LIMIT 2000")) ids.push_back(row["id"]);
  if (ids.empty()) {
    state.SkipWithError("the shop has no sales");
    return;
  }
  std::size_t next = 0;
  for (auto _ : state) {
    const auto record = store::saleDigestRecord(db, ids[next++ % ids.size()]);
    benchmark::DoNotOptimize(store::sha256Hex(store::canonicalJson(*record)));
  }
}
BENCHMARK(BM_SaleDigestOfStoredSale)->Unit(benchmark::kMicrosecond);

// One entry in its own transaction, as a cash move or an expense appends it.
void BM_AppendJournal(benchmark::State& state) {
  ShopDatabase& busy = busyShop();
  Database& db = *busy.db;
  const store::DomainContext ctx{db, store::Actor{busy.shop.cashierId, "أمين الصندوق 1", "cashier"}, std::nullopt, {}};
  const json payload = {{"kind", "out"}, {"amount", 15000}, {"reason", "إيداع في البنك"}, {"category", "إيداع بنكي"}};
  Latencies latencies;
  for (auto _ : state) {
    latencies.start();
    db.tx([&] { store::appendJournal(ctx, "cash_move", store::newId(), payload); });
    latencies.stop();
  }
  latencies.report(state);
}
BENCHMARK(BM_AppendJournal)->Unit(benchmark::kMicrosecond);

// The writes of posting a five-line cash sale, without pricing or checks: the sale row, five
// lines, five stock movements and stock updates, the payment and the sale's journal entry.
void BM_SaleTransactionFiveLines(benchmark::State& state) {
  ShopDatabase& busy = busyShop();
  Database& db = *busy.db;
  const GeneratedShop& shop = busy.shop;
  const store::DomainContext ctx{db, store::Actor{shop.cashierId, "أمين الصندوق 1", "cashier"}, std::nullopt, {}};
  std::size_t nextProduct = 0;
  Latencies latencies;
  for (auto _ : state) {
    latencies.start();
    db.tx([&] {
      const std::string saleId = store::newId();
      const std::string at = store::ctxNow(ctx);
      const std::int64_t number = store::nextCounter(db, "sale");
      struct Line {
        std::string productId;
        std::int64_t price;
      };
      std::vector<Line> lines;
      std::int64_t total = 0;
      for (int i = 0; i < 5; ++i) {
        const std::size_t p = (nextProduct += 7) % shop.productIds.size();
        lines.push_back({shop.productIds[p], shop.productPrices[p]});
        total += shop.productPrices[p];
      }
      const std::int64_t paid = (total + 999) / 1000 * 1000;
      db.run(
          "INSERT INTO sales (id, number, created_at, user_id, session_id, subtotal, discount, tax, total, cost_total, "
          "paid, change_due, credit) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, 0)",
          json::array({saleId, number, at, ctx.actor.id, shop.openSessionId, total, total / 6, total, total * 6 / 10,
                       paid, paid - total}));
      for (const auto& line : lines) {
        db.run(
            "INSERT INTO sale_lines (id, sale_id, product_id, name, qty, unit_price, unit_cost, line_discount, "
            "cart_discount, tax_rate, tax, total) VALUES (?, ?, ?, ?, 1, ?, ?, 0, 0, 2000, ?, ?)",
            json::array({store::newId(), saleId, line.productId, "قميص Atlas - قطن 100%", line.price,
                         line.price * 6 / 10, line.price / 6, line.price}));
        db.run(
            "INSERT INTO stock_movements (id, item_key, product_id, delta, kind, ref_type, ref_id, unit_cost, user_id, "
            "created_at, sync_state) VALUES (?, ?, ?, -1, 'sale', 'sale', ?, ?, ?, ?, 'local')",
            json::array({store::newId(), "p:" + line.productId, line.productId, saleId, line.price * 6 / 10,
                         ctx.actor.id, at}));
        db.run("UPDATE stock_items SET qty = qty - 1, updated_at = ? WHERE item_key = ?",
               json::array({at, "p:" + line.productId}));
      }
      db.run("INSERT INTO sale_payments (id, sale_id, method, amount) VALUES (?, ?, 'cash', ?)",
             json::array({store::newId(), saleId, paid}));
      store::appendJournal(ctx, "sale", saleId, *store::saleDigestRecord(db, saleId));
    });
    latencies.stop();
  }
  latencies.report(state);
}
BENCHMARK(BM_SaleTransactionFiveLines)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qasirola::bench

BENCHMARK_MAIN();
