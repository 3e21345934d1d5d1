// Importing a products file of 50,000 lines (40,000 products, 10,000 colours and sizes, 60
// categories, opening stock on most) into a shop: the whole operation as the bridge runs it, every
// line checked with the product form's rules, one transaction, one journal entry. A dry run does
// the same work and undoes it.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "access/users.h"
#include "catalog/product_import.h"
#include "store/database.h"

namespace qasirola::bench {
namespace {

std::vector<catalog::ImportRow> productsFile() {
  std::vector<catalog::ImportRow> rows;
  rows.reserve(catalog::IMPORT_ROWS_MAX);
  int product = 0;
  while (rows.size() < catalog::IMPORT_ROWS_MAX) {
    const std::string n = std::to_string(product);
    catalog::ImportRow row;
    row.name = "Produit " + n + " حليب";
    row.category = "Rayon " + std::to_string(product % 60);
    row.barcode = "611" + std::string(10 - n.size(), '0') + n;
    row.sku = product % 3 == 0 ? "REF-" + n : "";
    row.price = std::to_string(5 + product % 200) + "," + std::to_string(10 + product % 90);
    row.cost = std::to_string(3 + product % 150) + ".5";
    row.taxRate = product % 2 ? "20" : "";
    row.quantity = product % 5 ? std::to_string(product % 40) : "";
    row.lowStock = "3";
    rows.push_back(row);
    // One product in four carries two colours and a size.
    if (product % 4 == 0) {
      for (const char* variant : {"أحمر", "Bleu", "XL"}) {
        if (rows.size() == catalog::IMPORT_ROWS_MAX) break;
        catalog::ImportRow v;
        v.name = row.name;
        v.variantKind = variant[0] == 'X' ? "مقاس" : "لون";
        v.variantName = variant;
        v.barcode = "2" + row.barcode + variant[0];
        v.quantity = "2";
        rows.push_back(v);
      }
    }
    ++product;
  }
  return rows;
}

void BM_ImportProducts50k(benchmark::State& state) {
  const bool dryRun = state.range(0) == 1;
  const auto rows = productsFile();
  for (auto _ : state) {
    state.PauseTiming();
    auto db = store::Database::create();
    const auto owner = access::insertUser(*db, {"المالك", "owner", {"unused", "unused"}});
    const store::DomainContext ctx{*db, store::Actor{owner.id, owner.name, owner.role}, std::nullopt, {}};
    state.ResumeTiming();
    const auto report = catalog::importProducts(ctx, rows, dryRun);
    if (report.errorCount != 0) state.SkipWithError(report.errors.front().message.c_str());
    state.counters["products"] = static_cast<double>(report.products);
    state.counters["variants"] = static_cast<double>(report.variants);
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
}
// dry:0 writes the file, dry:1 checks it and undoes everything.
BENCHMARK(BM_ImportProducts50k)->ArgName("dry")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace qasirola::bench

BENCHMARK_MAIN();
