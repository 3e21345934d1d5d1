// The cash book of a month on a busy shop's year: about thirty sessions of some 800 sales each, with
// their running balances, as the book tab asks for it. QASIROLA_BENCH_SALES overrides the number of
// generated sales (300,000 by default) for a quicker run; QASIROLA_BENCH_CACHE keeps the image
// between runs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "accounts/cash_book.h"
#include "bench/shop_generator.h"
#include "store/clock.h"
#include "store/database.h"

namespace qasirola::bench {
namespace {

void BM_CashBookMonth(benchmark::State& state) {
  ShopDatabase& busy = busyShop();
  const store::DomainContext ctx{*busy.db, store::Actor{busy.shop.ownerId, "المالك", "owner"}, std::nullopt, {}};
  // The thirty days up to the newest sale.
  const auto last = *store::parseIso(busy.shop.lastSaleAt);
  const accounts::CashBookQuery query{.from = store::toIso(last - std::chrono::hours(24 * 30)),
                                      .to = store::toIso(last + std::chrono::hours(1))};
  std::size_t entries = 0;
  for (auto _ : state) {
    const auto book = accounts::cashBook(ctx, query);
    entries = book.entries.size();
    benchmark::DoNotOptimize(book.totals.net);
  }
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_CashBookMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace qasirola::bench

BENCHMARK_MAIN();
