#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "accounts/reports_period.h"
#include "store/database.h"

namespace qasirola::store {
struct DomainContext;
}

namespace qasirola::accounts {

// The shop's figures for a period (needs `reports`): sales and returns of the period by their own
// creation times, profits from the cost recorded on each sale, payment methods, the two channels,
// and what is owed and held now. Users who may not see costs get it without the cost and profit
// fields.
store::Row salesSummary(const store::DomainContext& ctx, const Period& period);

// The best-selling products of the sales created in the period (needs `reports`), by revenue after
// returns: product_id, name, qty, revenue, cost, profit. `limit` is clamped to 1..200; `channel`
// is "shop" or "online" when given.
inline constexpr std::int64_t TOP_PRODUCTS_DEFAULT = 20;
std::vector<store::Row> topProducts(const store::DomainContext& ctx, const Period& period,
                                    std::int64_t limit = TOP_PRODUCTS_DEFAULT,
                                    const std::optional<std::string>& channel = std::nullopt);

// Counter sales of the period per seller (needs `reports`): user_id, name, sales, total after
// refunds, by total descending.
std::vector<store::Row> salesByUser(const store::DomainContext& ctx, const Period& period);

// One row per local calendar day, oldest first, for the `days` days ending today (clamped to
// 1..366): day, total after refunds, count, online.
inline constexpr std::int64_t DAILY_SERIES_DEFAULT = 14;
std::vector<store::Row> dailySeries(const store::DomainContext& ctx, std::int64_t days = DAILY_SERIES_DEFAULT);

}  // namespace qasirola::accounts
