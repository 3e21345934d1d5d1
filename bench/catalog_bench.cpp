// The catalogue's hot paths on a large catalogue (50,000 products, 20,000 colours and sizes), each
// beside the same work done bare through SQLite in the same run:
// - findByCode, the lookup of every scan at the counter, against one indexed SELECT of a product
//   by barcode read column by column, and against its own statement run bare;
// - listProducts with a typed search and limit 400 (the counter's and the screens' search),
//   against the same statement run bare.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "catalog/ean13.h"
#include "catalog/lookup.h"
#include "catalog/product_list.h"
#include "store/database.h"

namespace qasirola::bench {
namespace {

using store::Database;
using store::Params;

struct CatalogShape {
  int products = 50'000;
  int variants = 20'000;  // four each (two colours, two sizes) on the first products
  int categories = 60;
  std::uint64_t seed = 7;
};

struct Catalog {
  std::unique_ptr<Database> db;
  std::vector<std::string> productBarcodes;
  std::vector<std::string> variantBarcodes;
};

constexpr const char* KINDS[] = {"Lait",    "Yaourt",  "Fromage", "Beurre", "Huile",   "Sucre",    "Farine",  "Riz",
                                 "Pâtes",   "Café",    "Thé",     "Savon",  "Shampo",  "Biscuit",  "Chocolat", "Jus",
                                 "Eau",     "Sardines", "Thon",   "Tomate", "Olives",  "Confiture", "Miel",    "Lessive",
                                 "Couches", "Lingettes", "Bougie", "Piles", "Cahier",  "Stylo",    "Chemise", "T-shirt",
                                 "حليب",    "زيت",     "سكر",     "دقيق",   "أرز",     "شاي",      "صابون",   "قهوة"};
constexpr const char* BRANDS[] = {"Atlas", "Sahara", "Rif", "Souss", "Tazi", "Marjane", "Nour", "Baraka",
                                  "Zitoun", "Amal", "Yasmine", "Medina", "Oasis", "Chergui", "Ifrane", "Ourika"};
constexpr const char* SIZES[] = {"250g", "500g", "1kg", "1L", "2L", "5L", "x6", "x12", "S", "M", "L", "XL"};

std::string ean(std::int64_t n) {
  std::string digits = std::to_string(n);
  digits = std::string(12 - digits.size(), '0') + digits;
  return digits + catalog::ean13CheckDigit(digits);
}

Catalog makeCatalog(const CatalogShape& shape) {
  Catalog c;
  c.db = Database::create();
  auto& db = *c.db;
  std::mt19937_64 rng(shape.seed);
  auto pick = [&](auto& list) { return list[rng() % std::size(list)]; };
  db.tx([&] {
    for (int i = 0; i < shape.categories; ++i) {
      db.run("INSERT INTO categories (id, name, color, sort) VALUES (?, ?, '#2563eb', ?)",
             Params::array({"c" + std::to_string(i), std::string("Rayon ") + std::to_string(i), i}));
    }
    for (int i = 0; i < shape.products; ++i) {
      const std::string id = "p" + std::to_string(i);
      const std::string barcode = ean(611'000'000'000 + i);
      const std::string name = std::string(pick(KINDS)) + " " + pick(BRANDS) + " " + pick(SIZES);
      const std::string at = "2025-" + std::to_string(10 + i % 3) + "-1" + std::to_string(i % 10) + "T08:00:00.000Z";
      db.run(
          "INSERT INTO products (id, name, sku, barcode, category_id, price, cost, favorite, low_stock, created_at, "
          "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 3, ?, ?)",
          Params::array({id, name, i % 3 == 0 ? Params("REF-" + std::to_string(i)) : Params(nullptr), barcode,
                         "c" + std::to_string(i % shape.categories), 500 + static_cast<int>(rng() % 20'000),
                         300 + static_cast<int>(rng() % 10'000), i % 97 == 0 ? 1 : 0, at, at}));
      db.run("INSERT INTO stock_items (item_key, product_id, qty, updated_at) VALUES (?, ?, ?, ?)",
             Params::array({"p:" + id, id, static_cast<int>(rng() % 60) - 5, at}));
      c.productBarcodes.push_back(barcode);
    }
    for (int i = 0; i < shape.variants; ++i) {
      const std::string id = "v" + std::to_string(i);
      const std::string productId = "p" + std::to_string(i / 4);
      const bool color = i % 4 < 2;
      const std::string barcode = ean(612'000'000'000 + i);
      db.run(
          "INSERT INTO variants (id, product_id, kind, name, price_delta, barcode) VALUES (?, ?, ?, ?, ?, ?)",
          Params::array({id, productId, color ? "color" : "size", color ? (i % 2 ? "Rouge" : "Bleu") : (i % 2 ? "M" : "L"),
                         i % 4 == 3 ? 500 : 0, barcode}));
      db.run("INSERT INTO stock_items (item_key, product_id, variant_id, qty, updated_at) VALUES (?, ?, ?, 4, ?)",
             Params::array({"v:" + id, productId, id, "2025-10-10T08:00:00.000Z"}));
      c.variantBarcodes.push_back(barcode);
    }
  });
  db.exec("ANALYZE");
  return c;
}

Catalog& catalogue() {
  static Catalog c = makeCatalog({});
  return c;
}

// The codes a benchmark looks up: spread over the whole catalogue, in a fixed shuffled order.
std::vector<std::string> codes(const std::vector<std::string>& from) {
  std::vector<std::string> out;
  std::mt19937_64 rng(11);
  for (int i = 0; i < 4096; ++i) out.push_back(from[rng() % from.size()]);
  return out;
}

std::string arabicIndic(const std::string& ascii) {
  std::string out;
  for (const char d : ascii) out += std::string("\xd9") + static_cast<char>(0xa0 + (d - '0'));
  return out;
}

// A statement run without the wrapper: bind the text, step, read every column of every row.
class BareStatement {
 public:
  BareStatement(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
      std::abort();
    }
  }
  ~BareStatement() { sqlite3_finalize(stmt_); }

  // Reads every column as the wrapper would need it; returns the rows and a checksum that keeps
  // the reads from being optimised away.
  std::int64_t run(const std::vector<std::pair<const char*, std::string>>& texts, std::int64_t limit = -1) {
    for (const auto& [name, text] : texts) {
      sqlite3_bind_text(stmt_, sqlite3_bind_parameter_index(stmt_, name), text.data(), static_cast<int>(text.size()),
                        SQLITE_STATIC);
    }
    if (limit >= 0) sqlite3_bind_int64(stmt_, sqlite3_bind_parameter_index(stmt_, ":limit"), limit);
    std::int64_t sum = 0;
    while (sqlite3_step(stmt_) == SQLITE_ROW) {
      const int n = sqlite3_column_count(stmt_);
      for (int i = 0; i < n; ++i) {
        switch (sqlite3_column_type(stmt_, i)) {
          case SQLITE_INTEGER:
            sum += sqlite3_column_int64(stmt_, i);
            break;
          case SQLITE_TEXT:
            sum += sqlite3_column_bytes(stmt_, i) + static_cast<unsigned char>(*sqlite3_column_text(stmt_, i));
            break;
          default:
            break;
        }
      }
    }
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return sum;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

void BM_FindByCode(benchmark::State& state) {
  auto& c = catalogue();
  auto list = codes(state.range(0) == 1 ? c.variantBarcodes : c.productBarcodes);
  if (state.range(0) == 2) {
    for (auto& code : list) code = arabicIndic(code);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    auto match = catalog::findByCode(*c.db, list[i++ % list.size()]);
    if (!match) state.SkipWithError("a generated code was not found");
    benchmark::DoNotOptimize(match);
  }
}
// codes:0 product barcodes, codes:1 variant barcodes, codes:2 product barcodes typed in Arabic-Indic digits.
BENCHMARK(BM_FindByCode)->ArgName("codes")->Arg(0)->Arg(1)->Arg(2);

// The bare indexed query: one product by barcode, every column read.
void BM_BareBarcodeSelect(benchmark::State& state) {
  auto& c = catalogue();
  const auto list = codes(c.productBarcodes);
  BareStatement stmt(c.db->raw(), "SELECT * FROM products WHERE barcode = ?1 AND active = 1 LIMIT 1");
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(stmt.run({{"?1", list[i++ % list.size()]}}));
}
BENCHMARK(BM_BareBarcodeSelect);

constexpr const char* SEARCH_TEXT = "lait";

void BM_ListProductsSearch(benchmark::State& state) {
  auto& c = catalogue();
  catalog::ProductFilter filter;
  filter.search = SEARCH_TEXT;
  filter.limit = 400;
  std::size_t rows = 0;
  for (auto _ : state) {
    auto list = catalog::listProducts(*c.db, filter);
    rows = list.size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ListProductsSearch)->Unit(benchmark::kMillisecond);

// The statement listProducts builds for that filter, run bare.
void BM_BareListProductsSearch(benchmark::State& state) {
  auto& c = catalogue();
  BareStatement stmt(
      c.db->raw(),
      "SELECT p.*, CASE WHEN p.track_stock = 1 THEN coalesce(s.qty, 0) END AS qty, "
      "coalesce(s.remote_reserved, 0) AS remote_reserved, c.name AS category_name, c.color AS category_color, "
      "(SELECT count(*) FROM variants v WHERE v.product_id = p.id AND v.active = 1) AS variant_count "
      "FROM products p LEFT JOIN stock_items s ON s.item_key = 'p:' || p.id "
      "LEFT JOIN categories c ON c.id = p.category_id WHERE 1 AND p.active = 1"
      " AND (p.name LIKE :pattern ESCAPE '\\' OR p.sku LIKE :pattern ESCAPE '\\' "
      "OR p.barcode = :search OR p.id IN (SELECT product_id FROM variants WHERE barcode = :search))"
      " ORDER BY p.favorite DESC, p.name COLLATE NOCASE, p.rowid LIMIT :limit");
  for (auto _ : state) benchmark::DoNotOptimize(stmt.run({{":search", SEARCH_TEXT}, {":pattern", std::string("%") + SEARCH_TEXT + "%"}}, 400));
}
BENCHMARK(BM_BareListProductsSearch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qasirola::bench

BENCHMARK_MAIN();
