#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "accounts/reports_period.h"

namespace qasirola::store {
class Database;
}

namespace qasirola::accounts {

// Sums over the sales created in a period, the ground the reports stand on.

struct ChannelSales {
  std::int64_t count = 0;
  std::int64_t subtotal = 0;
  std::int64_t discount = 0;
  std::int64_t total = 0;
  std::int64_t tax = 0;
  std::int64_t costTotal = 0;
  std::int64_t deliveryFee = 0;
};

struct PeriodSales {
  ChannelSales shop;
  ChannelSales online;
  std::map<std::string, std::int64_t> byMethod;  // every payment method, cash on delivery included
};

// From the daily sums for the whole days of the period and from the sales for the rest.
PeriodSales periodSales(store::Database& db, const Period& period);
// The same read from every sale of the period; the sums must always equal it.
PeriodSales scanPeriodSales(store::Database& db, const Period& period);

// Per product, the lines of the period's sales after their returns.
struct ProductSales {
  std::int64_t qty = 0;
  std::int64_t revenue = 0;
  std::int64_t cost = 0;
  std::int64_t lines = 0;
};

using ProductSalesById = std::unordered_map<std::string, ProductSales>;

// Keyed by product id; "shop" or "online" narrows to one channel. From the monthly sums for the
// whole months of the period and from the lines for the rest.
ProductSalesById productSales(store::Database& db, const Period& period, const std::optional<std::string>& channel);
// The same read from every line of the period's sales.
ProductSalesById scanProductSales(store::Database& db, const Period& period,
                                  const std::optional<std::string>& channel);

}  // namespace qasirola::accounts
