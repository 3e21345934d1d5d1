/*
 * Turns stored sales, returns, expenses and balances into report records. The period summary and
 * the product ranking take their sales figures from periodSales and productSales, while the
 * per-user and per-day reports query the sales table themselves. Returns are dated in two ways:
 * the summary counts a return when it was made, the other reports take it off the sale it belongs
 * to, so totals for the same period can differ. Records that hold costs are built in full and pass
 * through forViewer as the last step, which strips the profit fields by name.
 */
#include "accounts/reports.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <array>
#include <string_view>

#include "access/permissions.h"
#include "accounts/reports_totals.h"
#include "catalog/stock_queries.h"
#include "store/clock.h"
#include "store/context.h"
#include "store/pos_error.h"

namespace qasirola::accounts {
namespace {

using store::integerOrZero;

constexpr std::array<std::string_view, 4> REPORTED_METHODS = {"cash", "card", "transfer", "credit"};

// Fields made from costs; a user who may not see costs gets the records without them.
constexpr std::array<std::string_view, 7> PROFIT_FIELDS = {"cogs",      "grossProfit", "grossMarginBp", "netProfit",
                                                           "costValue", "cost",        "profit"};

// Matches by key name at every depth, so the cogs inside byChannel and the costValue inside
// inventory go as well as the top-level fields. A new field derived from costs must be listed in
// PROFIT_FIELDS, or users without view_costs will receive it. Erasing an absent key does nothing.
void removeProfits(store::Row& value) {
  if (value.is_object()) {
    for (const auto field : PROFIT_FIELDS) value.erase(std::string(field));
    for (auto& [key, inner] : value.items()) removeProfits(inner);
  } else if (value.is_array()) {
    for (auto& inner : value) removeProfits(inner);
  }
}

// Accepts one record or a vector of records; the branch is picked at compile time, since a single
// Row must be stripped itself and not looped over.
template <class T>
T forViewer(const store::DomainContext& ctx, T result) {
  if (!access::can(ctx, "view_costs")) {
    if constexpr (std::is_same_v<T, store::Row>) {
      removeProfits(result);
    } else {
      for (auto& row : result) removeProfits(row);
    }
  }
  return result;
}

struct Refunds {
  std::int64_t total = 0;
  std::int64_t costTotal = 0;
};

// With sales of 1000 that cost 600 and refunds of 200 that cost 120, netRevenue is 800, cogs 480
// and grossProfit 320.
store::Row channelRecord(const ChannelSales& sales, const Refunds& refunds) {
  const std::int64_t netRevenue = sales.total - refunds.total;
  const std::int64_t cogs = sales.costTotal - refunds.costTotal;
  return {{"salesCount", sales.count},   {"netSales", sales.total},     {"refunds", refunds.total},
          {"netRevenue", netRevenue},    {"cogs", cogs},                {"grossProfit", netRevenue - cogs},
          {"deliveryFees", sales.deliveryFee}};
}

// Returns by their own creation time, split by the channel of the sale they return.
std::pair<Refunds, Refunds> periodRefunds(store::Database& db, const Period& period) {
  std::pair<Refunds, Refunds> refunds;
  for (const auto& row : db.all(R"(SELECT s.channel = 'online' AS online, sum(r.total) AS total,
                                          sum(r.cost_total) AS cost_total
                                   FROM returns r JOIN sales s ON s.id = r.sale_id
                                   WHERE r.created_at >= ? AND r.created_at < ? GROUP BY 1)",
                                store::Params::array({period.from, period.to}))) {
    // The pair is shop first, online second, and salesSummary unpacks it in that order. A channel
    // without returns has no row and keeps its zeros.
    auto& side = integerOrZero(row["online"]) ? refunds.second : refunds.first;
    side = {integerOrZero(row["total"]), integerOrZero(row["cost_total"])};
  }
  return refunds;
}

// What the delivery company holds for the shop and what the shop must pay it back, now.
store::Row onlineBalances(store::Database& db) {
  // An aggregate without GROUP BY yields one row even from an empty table, so the result can be
  // dereferenced. Balances of 500, -200 and 0 give a receivable of 500 and a payback of 200, each
  // with a count of 1; oldest_due is null when no balance is positive.
  const auto row = *db.get(R"(SELECT coalesce(sum(CASE WHEN balance > 0 THEN balance END), 0) AS receivable,
                                     count(CASE WHEN balance > 0 THEN 1 END) AS receivable_count,
                                     coalesce(-sum(CASE WHEN balance < 0 THEN balance END), 0) AS payback,
                                     count(CASE WHEN balance < 0 THEN 1 END) AS payback_count,
                                     min(CASE WHEN balance > 0 THEN delivered_at END) AS oldest_due
                              FROM online_orders)");
  return {{"receivable", integerOrZero(row["receivable"])}, {"receivableCount", integerOrZero(row["receivable_count"])},
          {"payback", integerOrZero(row["payback"])},       {"paybackCount", integerOrZero(row["payback_count"])},
          {"oldestDue", row["oldest_due"]}};
}

// Negative balances are left out, not netted against the positive ones. The table name is joined
// into the SQL because a name cannot be bound as a parameter, so pass only names fixed in the
// code.
std::int64_t positiveBalances(store::Database& db, std::string_view table) {
  return integerOrZero(db.value("SELECT coalesce(sum(balance), 0) FROM " + std::string(table) +
                        " WHERE active = 1 AND balance > 0"));
}

// The denominator must not be zero; the callers test for a positive one first.
std::int64_t roundedRatio(std::int64_t numerator, std::int64_t denominator) {
  // Halves upwards, for negative numerators too.
  const long double exact = static_cast<long double>(numerator) / static_cast<long double>(denominator);
  // Adding a half and taking the floor turns 2.5 into 3 and -2.5 into -2, where std::round would
  // give -3.
  return static_cast<std::int64_t>(std::floor(exact + 0.5L));
}

// No channel means both and passes through; any other text than the two names, an empty one
// included, is refused.
std::optional<std::string> checkedChannel(const std::optional<std::string>& channel) {
  if (channel && *channel != "shop" && *channel != "online") throw store::PosError("القناة غير صالحة.");
  return channel;
}

}  // namespace

store::Row salesSummary(const store::DomainContext& ctx, const Period& period) {
  access::requirePermission(ctx, "reports");
  auto& db = ctx.db;
  const PeriodSales sales = periodSales(db, period);
  const auto [shopRefunds, onlineRefunds] = periodRefunds(db, period);

  const auto& shop = sales.shop;
  const auto& online = sales.online;
  const std::int64_t salesCount = shop.count + online.count;
  const std::int64_t netSales = shop.total + online.total;
  const std::int64_t refunds = shopRefunds.total + onlineRefunds.total;
  const std::int64_t netRevenue = netSales - refunds;
  // The cost of returned goods comes off here just as their price comes off netRevenue, so a
  // return undoes its share of the profit. Returns of earlier sales count too, so these figures
  // can fall below zero in a period with few sales.
  const std::int64_t cogs = shop.costTotal + online.costTotal - shopRefunds.costTotal - onlineRefunds.costTotal;
  const std::int64_t grossProfit = netRevenue - cogs;
  const std::int64_t expenses = integerOrZero(db.value(
      "SELECT coalesce(sum(amount), 0) FROM expenses WHERE created_at >= ? AND created_at < ?",
      store::Params::array({period.from, period.to})));

  store::Row byMethod = store::Row::object();
  // Going through the fixed list gives each of these methods a key, with 0 when it was not used. A
  // method found in the sums but not listed here does not appear in the record.
  for (const auto method : REPORTED_METHODS) {
    const auto found = sales.byMethod.find(std::string(method));
    byMethod[std::string(method)] = found == sales.byMethod.end() ? 0 : found->second;
  }
  // Stock value takes no period, and neither do the online, customer and supplier balances below:
  // they show the present state even in a report on a past period.
  const auto stock = catalog::stockValue(db);

  // The margin is in ten-thousandths: a grossProfit of 24000 on a netRevenue of 80000 gives 3000.
  // Margin and average basket are 0 when their divisor is not positive.
  return forViewer(
      ctx,
      store::Row{{"from", period.from},
                 {"to", period.to},
                 {"salesCount", salesCount},
                 {"grossSales", shop.subtotal + online.subtotal},
                 {"discounts", shop.discount + online.discount},
                 {"netSales", netSales},
                 {"tax", shop.tax + online.tax},
                 {"refunds", refunds},
                 {"netRevenue", netRevenue},
                 {"cogs", cogs},
                 {"grossProfit", grossProfit},
                 {"grossMarginBp", netRevenue > 0 ? roundedRatio(grossProfit * 10000, netRevenue) : 0},
                 {"expenses", expenses},
                 {"netProfit", grossProfit - expenses},
                 {"averageBasket", salesCount > 0 ? roundedRatio(netSales, salesCount) : 0},
                 {"byMethod", byMethod},
                 {"byChannel", {{"shop", channelRecord(shop, shopRefunds)}, {"online", channelRecord(online, onlineRefunds)}}},
                 {"online", onlineBalances(db)},
                 {"receivables", positiveBalances(db, "customers")},
                 {"payables", positiveBalances(db, "suppliers")},
                 {"inventory", {{"units", stock.units}, {"costValue", stock.costValue}, {"retailValue", stock.retailValue}}}});
}

std::vector<store::Row> topProducts(const store::DomainContext& ctx, const Period& period, std::int64_t limit,
                                    const std::optional<std::string>& channel) {
  access::requirePermission(ctx, "reports");
  // The ranking below keeps pointers into this map, so it must stay alive and unchanged until the
  // rows are built.
  const auto products = productSales(ctx.db, period, checkedChannel(channel));
  // The best first; equal revenues by name, then id. Records are made only for the products shown.
  struct Ranked {
    std::string name;
    const std::string* id;
    const ProductSales* sold;
  };
  std::vector<Ranked> ranked;
  // Names are matched to the sums in memory with one pass over the products table. A product that
  // has sales but no row in that table is left out of the ranking.
  ctx.db.each("SELECT id, name FROM products", nullptr, [&](const store::Database::Columns& row) {
    const auto found = products.find(std::string(row.view(0)));
    if (found != products.end()) ranked.push_back({row.text(1), &found->first, &found->second});
  });
  // The limit is clamped before the cast, since a negative number would become a huge size. A
  // limit of 0 shows one product, and 500 with 35 products sold shows 35.
  const auto shown = std::min<std::size_t>(ranked.size(), static_cast<std::size_t>(std::clamp<std::int64_t>(limit, 1, 200)));
  // Only the first `shown` places are put in order; the rest stay unordered and are cut off by the
  // resize. The id as last criterion keeps the order the same from run to run.
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(shown), ranked.end(),
                    [](const Ranked& a, const Ranked& b) {
                      if (a.sold->revenue != b.sold->revenue) return a.sold->revenue > b.sold->revenue;
                      if (a.name != b.name) return a.name < b.name;
                      return *a.id < *b.id;
                    });
  ranked.resize(shown);
  std::vector<store::Row> rows;
  for (const auto& product : ranked) {
    const auto& sold = *product.sold;
    rows.push_back({{"product_id", *product.id},
                    {"name", product.name},
                    {"qty", sold.qty},
                    {"revenue", sold.revenue},
                    {"cost", sold.cost},
                    {"profit", sold.revenue - sold.cost}});
  }
  return forViewer(ctx, rows);
}

// The LEFT JOIN keeps sales whose user no longer matches a row, under a dash as the name. The
// record holds no costs, so it does not go through forViewer.
std::vector<store::Row> salesByUser(const store::DomainContext& ctx, const Period& period) {
  access::requirePermission(ctx, "reports");
  return ctx.db.all(R"(SELECT s.user_id, coalesce(u.name, '—') AS name, count(*) AS sales,
                              sum(s.total - s.refunded_total) AS total
                       FROM sales s LEFT JOIN users u ON u.id = s.user_id
                       WHERE s.created_at >= ? AND s.created_at < ? AND s.channel <> 'online'
                       GROUP BY s.user_id ORDER BY total DESC, name)",
                    store::Params::array({period.from, period.to}));
}

std::vector<store::Row> dailySeries(const store::DomainContext& ctx, std::int64_t days) {
  const int count = static_cast<int>(std::clamp<std::int64_t>(days, 1, 366));
  const std::string now = store::ctxNow(ctx);
  std::vector<std::string> bounds;  // count + 1 local midnights
  // For a count of 3 the offsets run -2, -1, 0, 1, which gives three days and the end of today.
  // Each midnight is computed on its own, so a day need not last 24 hours.
  for (int i = count - 1; i >= -1; --i) bounds.push_back(localMidnightAfter(now, -i));

  std::vector<store::Row> series;
  for (int i = 0; i < count; ++i) {
    series.push_back({{"day", store::localDate(std::string_view(bounds[i]))}, {"total", 0}, {"count", 0}, {"online", 0}});
  }
  const auto sales = ctx.db.all(R"(SELECT created_at, total - refunded_total AS net, channel = 'online' AS online
                                   FROM sales WHERE created_at >= ? AND created_at < ? ORDER BY created_at)",
                                store::Params::array({bounds.front(), bounds.back()}));
  // One index moves forward through the days, which works only because the query orders the sales
  // by time. The loop steps over several days at once when some had no sales, and those rows keep
  // their zeros.
  std::size_t day = 0;
  for (const auto& sale : sales) {
    const auto& at = sale["created_at"].get_ref<const std::string&>();
    while (day + 1 < series.size() && at >= bounds[day + 1]) ++day;
    auto& row = series[day];
    const std::int64_t net = integerOrZero(sale["net"]);
    row["total"] = row["total"].get<std::int64_t>() + net;
    row["count"] = row["count"].get<std::int64_t>() + 1;
    // Online is a part of total, not an addition to it: an online sale of 300 net raises both by
    // 300. A fully refunded sale still counts as one.
    if (integerOrZero(sale["online"])) row["online"] = row["online"].get<std::int64_t>() + net;
  }
  return series;
}

}  // namespace qasirola::accounts
