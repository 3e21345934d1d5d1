#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qasirola::store {
class Database;
}

namespace qasirola::bench {

// The size and habits of a generated shop. The defaults are a busy shop's year as the performance
// figures were taken on: 300,000 sales of about three lines each over 365 days, an image of about
// 590 MB.
struct ShopShape {
  std::int64_t sales = 300'000;
  int products = 2'000;
  int categories = 40;
  int customers = 1'500;
  int days = 365;             // one cash session a day; the sales are spread evenly over the days
  int maxLinesPerSale = 5;    // 1..max lines, evenly, so about (1 + max) / 2 on average
  int customerSharePercent = 15;  // sales to a named customer; some of them on credit
  // One stock movement per sale line, as posting writes them. Off by default to match the reference
  // shop of the performance figures; on, they make up about 40 % of the image (a year of 300,000
  // sales is then about 1 GB, near the 2 GiB an in-memory database can reach).
  bool saleMovements = false;
  std::string firstDay = "2025-01-01";
  std::uint64_t seed = 20250101;
  // What an older shop has besides its sales; none by default, as in the reference shop.
  int variants = 0;            // sizes and colours, four to a product, on the first products
  int suppliers = 0;           // one purchase a week, from each supplier in turn
  int returnsPerThousand = 0;  // sales of the day partly returned the same evening, refunded in cash
};

// Five busy years: 1.5 million sales, 50,000 products with 20,000 variants, a session a day, weekly
// expenses and purchases, a few returns a day: an image of about 3 GB, past the 2 GiB a single
// allocation could hold.
ShopShape fiveYearShop();

// Measured image bytes of a generated shop: the catalogue, customers and staff, then what each sale
// adds with everything it brings along (lines, payments, journal entry, sessions, indexes, and the
// stock movements when the shape has them).
inline constexpr std::size_t kImageBytesFixed = 3'070'000;
inline constexpr std::size_t kImageBytesPerSale = 1'970;
inline constexpr std::size_t kImageBytesPerSaleWithMovements = 3'380;

// The default shape with as many sales as make an image of about `megabytes` MB.
ShopShape shopOfSize(std::size_t megabytes, bool saleMovements = false);

// What a benchmark needs to act in the generated shop.
struct GeneratedShop {
  std::string ownerId;
  std::string cashierId;
  std::vector<std::string> productIds;  // each has the stock item "p:" + id
  std::vector<std::int64_t> productPrices;
  std::vector<std::string> customerIds;
  std::string openSessionId;  // the last day's session, still open
  std::int64_t sales = 0;
  std::int64_t saleLines = 0;
  std::string lastSaleAt;     // created_at of the newest sale; later entries should come after it
};

// Writes a whole shop into an empty, migrated database: users, categories, products with their
// stock items and opening movements, customers, one session a day (all closed but the last),
// the sales with their lines, payments, credit and (when the shape asks) stock movements, and a
// valid journal (session, sale and expense entries, sale digests as verification recomputes them).
// Deterministic for a shape.
GeneratedShop generateShop(store::Database& db, const ShopShape& shape = {});

// Reads back from a generated database what generateShop returned, for a shop opened from an image.
GeneratedShop describeShop(store::Database& db);

struct ShopDatabase {
  std::unique_ptr<store::Database> db;
  GeneratedShop shop;
};

// A new database holding a generated shop. Generating a busy year takes about a minute, so when the
// environment variable QASIROLA_BENCH_CACHE names a folder the image is kept there and later runs
// with the same shape open it instead.
ShopDatabase makeShop(const ShopShape& shape = {});

// The busy shop of a year (QASIROLA_BENCH_SALES overrides its number of sales; QASIROLA_BENCH_YEARS=5
// makes it fiveYearShop()), generated once per process and shared by the benchmarks that need it;
// says on stderr how long it took and its size.
ShopDatabase& busyShop();

}  // namespace qasirola::bench
