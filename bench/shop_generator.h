#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qasirola::store {
class Database;
}

namespace qasirola::bench {

// The size and habits of a generated shop. The defaults are a busy shop's year: 300,000 sales of
// about three lines each over 365 days, which makes an image of roughly 580 MB.
struct ShopShape {
  std::int64_t sales = 300'000;
  int products = 2'000;
  int categories = 40;
  int customers = 1'500;
  int days = 365;             // one cash session a day; the sales are spread evenly over the days
  int maxLinesPerSale = 5;    // 1..max lines, evenly, so about (1 + max) / 2 on average
  int customerSharePercent = 15;  // sales to a named customer; some of them on credit
  std::string firstDay = "2025-01-01";
  std::uint64_t seed = 20250101;
};

// Roughly what one sale of the default shape adds to the image, everything it brings along
// (lines, payments, stock movements, journal entry, indexes) included.
inline constexpr std::size_t kImageBytesPerSale = 1'950;

// The default shape with as many sales as make an image of about `megabytes` MB.
ShopShape shopOfSize(std::size_t megabytes);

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
// the sales with their lines, payments, stock movements and credit, and a valid journal (session
// and sale entries, sale digests as verification recomputes them). Deterministic for a shape.
GeneratedShop generateShop(store::Database& db, const ShopShape& shape = {});

}  // namespace qasirola::bench
