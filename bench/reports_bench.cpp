// The reports of a busy shop's year (300,000 sales, 900,000 lines): salesSummary and topProducts,
// which read the running sums for the whole days or months and the sales for the rest, beside the
// scans of every sale and line of the year that they replace (baselines, run a few times only).
// QASIROLA_BENCH_SALES overrides the number of generated sales; QASIROLA_BENCH_CACHE keeps the image
// between runs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "accounts/reports.h"
#include "accounts/reports_totals.h"
#include "bench/shop_generator.h"
#include "store/context.h"
#include "store/database.h"

namespace qasirola::bench {
namespace {

// The generated shop's year, as the reports screen's dates would name it.
accounts::Period year() { return accounts::dateRange("2025-01-01", "2025-12-31"); }

store::DomainContext ownerContext(ShopDatabase& shop) {
  return {*shop.db, store::Actor{shop.shop.ownerId, "المالك", "owner"}, std::nullopt, {}};
}

void BM_SalesSummaryYear(benchmark::State& state) {
  auto& shop = busyShop();
  const auto ctx = ownerContext(shop);
  const auto period = year();
  for (auto _ : state) benchmark::DoNotOptimize(accounts::salesSummary(ctx, period));
  state.counters["sales"] = static_cast<double>(accounts::salesSummary(ctx, period)["salesCount"].get<std::int64_t>());
}
BENCHMARK(BM_SalesSummaryYear)->Unit(benchmark::kMillisecond);

void BM_TopProductsYear(benchmark::State& state) {
  auto& shop = busyShop();
  const auto ctx = ownerContext(shop);
  const auto period = year();
  for (auto _ : state) benchmark::DoNotOptimize(accounts::topProducts(ctx, period));
}
BENCHMARK(BM_TopProductsYear)->Unit(benchmark::kMillisecond);

void BM_ScanPeriodSalesYear(benchmark::State& state) {
  auto& shop = busyShop();
  const auto period = year();
  for (auto _ : state) benchmark::DoNotOptimize(accounts::scanPeriodSales(*shop.db, period));
}
BENCHMARK(BM_ScanPeriodSalesYear)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScanProductSalesYear(benchmark::State& state) {
  auto& shop = busyShop();
  const auto period = year();
  for (auto _ : state) benchmark::DoNotOptimize(accounts::scanProductSales(*shop.db, period, std::nullopt));
}
BENCHMARK(BM_ScanProductSalesYear)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace qasirola::bench

BENCHMARK_MAIN();
