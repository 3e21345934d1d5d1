/*
 * Reads online orders for display: a filtered list, and the totals still owed in each direction.
 * The list grows one SQL text piece by piece, with the caller's values bound as named parameters,
 * while the balances come from a single aggregate query. Both read the sign of the balance the
 * same way: above 0 is due to the shop, below 0 is to be paid back.
 */
#include <algorithm>

#include "access/permissions.h"
#include "platform/online_orders.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::platform {
namespace {

constexpr std::int64_t DEFAULT_LIMIT = 300;
constexpr std::int64_t LIMIT_MAX = 2000;

// Maps the state to a fixed piece of SQL, so the caller's text never enters the query; an unknown
// state throws.
const char* stateCondition(const std::string& state) {
  if (state == "due") return " AND o.balance > 0";
  if (state == "payback") return " AND o.balance < 0";
  // The status test matters: a reversed order can also have a balance of 0 and would otherwise be
  // listed as settled.
  if (state == "settled") return " AND o.balance = 0 AND o.status = 'sold'";
  if (state == "reversed") return " AND o.status = 'reversed'";
  if (state == "all") return "";
  throw store::PosError("حالة غير معروفة.");
}

}  // namespace

void to_json(nlohmann::json& out, const OnlineBalances& balances) {
  out = {{"receivable", balances.receivable},
         {"receivableCount", balances.receivableCount},
         {"payback", balances.payback},
         {"paybackCount", balances.paybackCount},
         {"oldestDue", balances.oldestDue ? nlohmann::json(*balances.oldestDue) : nlohmann::json(nullptr)}};
}

std::vector<store::Row> listOnlineOrders(const store::DomainContext& ctx, const OnlineOrderFilter& filter) {
  access::requirePermission(ctx, "cash_moves");
  // The left join keeps orders whose sale is gone, with a null sale_number and 0 items. The
  // closing "1 = 1" lets each later condition start with AND.
  std::string sql = R"(
SELECT o.id, o.remote_order_id, o.cycle, o.sale_id, s.number AS sale_number, o.return_id, o.delivered_at,
       o.customer_name, o.customer_phone, o.city, o.address, o.payment, o.total, o.delivery_fee, o.balance, o.status,
       o.platform_status, o.imported_at, o.reversed_at, o.settled_at,
       (SELECT coalesce(sum(qty), 0) FROM sale_lines WHERE sale_id = o.sale_id) AS items
FROM online_orders o LEFT JOIN sales s ON s.id = o.sale_id
WHERE 1 = 1)";
  store::Params params = store::Params::object();
  sql += stateCondition(filter.state);
  // The range includes its start and excludes its end, so adjoining periods don't share an order.
  if (filter.from) {
    sql += " AND o.delivered_at >= :from";
    params["from"] = *filter.from;
  }
  if (filter.to) {
    sql += " AND o.delivered_at < :to";
    params["to"] = *filter.to;
  }
  if (const std::string search(store::trimText(filter.search.value_or(""))); !search.empty()) {
    // "#123" names an order or a sale by its number; any text is looked for in who and where.
    params["exact"] = std::string(store::trimText(search.front() == '#' ? search.substr(1) : search));
    params["text"] = search;
    sql += R"( AND (CAST(o.remote_order_id AS TEXT) = :exact OR CAST(s.number AS TEXT) = :exact
               OR instr(o.customer_name, :text) > 0 OR instr(o.customer_phone, :text) > 0
               OR instr(o.city, :text) > 0))";
  }
  sql += " ORDER BY o.delivered_at DESC, o.remote_order_id DESC, o.cycle DESC LIMIT :limit";
  // No limit gives 300, 0 gives 1 and 5000 gives 2000.
  params["limit"] = std::clamp<std::int64_t>(filter.limit.value_or(DEFAULT_LIMIT), 1, LIMIT_MAX);
  return ctx.db.all(sql, params);
}

OnlineBalances onlineBalances(store::Database& db) {
  // An aggregate without GROUP BY yields one row even for an empty table, so the result can be
  // dereferenced. Balances of -500 and -200 give a payback of 700.
  const auto row = *db.get(R"(
SELECT coalesce(sum(CASE WHEN balance > 0 THEN balance END), 0) AS receivable,
       count(CASE WHEN balance > 0 THEN 1 END) AS receivable_count,
       coalesce(-sum(CASE WHEN balance < 0 THEN balance END), 0) AS payback,
       count(CASE WHEN balance < 0 THEN 1 END) AS payback_count,
       min(CASE WHEN balance > 0 THEN delivered_at END) AS oldest_due
FROM online_orders)");
  OnlineBalances balances{.receivable = row["receivable"].get<std::int64_t>(),
                          .receivableCount = row["receivable_count"].get<int>(),
                          .payback = row["payback"].get<std::int64_t>(),
                          .paybackCount = row["payback_count"].get<int>()};
  // With nothing due, min() is null and oldestDue stays unset.
  if (row["oldest_due"].is_string()) balances.oldestDue = row["oldest_due"].get<std::string>();
  return balances;
}

}  // namespace qasirola::platform
