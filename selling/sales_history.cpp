/*
 * Reads stored sales back, as a filtered list or as one sale in full. searchSales builds its SQL
 * clause by clause, binding each value by name, after narrowing the sessions for an actor without
 * `reports`. saleDetail gathers one sale with its lines, payments, returns and website order into
 * a single JSON object, and asks mayRefund whether a return would need approval.
 */
#include "selling/sales_history.h"

#include <algorithm>

#include "access/permissions.h"
#include "accounts/sessions.h"
#include "selling/returns.h"
#include "store/text.h"

namespace qasirola::selling {
namespace {

using store::Params;

constexpr std::int64_t DEFAULT_LIMIT = 200;
constexpr std::int64_t MAX_LIMIT = 1000;

// The left join keeps a sale whose user row is absent, with user_name null. The trailing space
// lets a WHERE follow directly.
constexpr std::string_view SALE_WITH_SELLER = "SELECT s.*, u.name AS user_name FROM sales s LEFT JOIN users u ON u.id = s.user_id ";

// Starts from an explicit array so that an empty list becomes [] and not null.
nlohmann::json rows(std::vector<store::Row> list) {
  nlohmann::json result = nlohmann::json::array();
  for (auto& row : list) result.push_back(std::move(row));
  return result;
}

}  // namespace

std::vector<store::Row> searchSales(const store::DomainContext& ctx, const SalesQuery& query) {
  std::string sql(SALE_WITH_SELLER);
  // Always true, so every filter below can begin with AND whichever of them are present.
  sql += "WHERE 1 = 1";
  Params params = Params::object();

  std::optional<std::string> sessionId = query.sessionId;
  // Only a missing session is filled in; a session the caller names is used as given, with or
  // without `reports`.
  if (!access::can(ctx, "reports") && !sessionId) {
    sessionId = accounts::openSessionId(ctx.db);
    if (!sessionId) return {};
  }
  if (sessionId) {
    sql += " AND s.session_id = :session";
    params["session"] = *sessionId;
  }
  // Any other channel value filters nothing.
  if (query.channel == "shop" || query.channel == "online") {
    sql += " AND s.channel = :channel";
    params["channel"] = *query.channel;
  }
  if (query.from) {
    sql += " AND s.created_at >= :from";
    params["from"] = *query.from;
  }
  if (query.to) {
    sql += " AND s.created_at < :to";
    params["to"] = *query.to;
  }
  if (const std::string search(store::trimText(query.search.value_or(""))); !search.empty()) {
    // "#125" is compared as the number "125", but the customer columns are searched for the text
    // as typed, "#125" included. instr takes % and _ literally, where LIKE would treat them as
    // wildcards.
    const std::string number = search[0] == '#' ? search.substr(1) : search;
    sql += R"( AND (CAST(s.number AS TEXT) = :number OR CAST(s.remote_order_id AS TEXT) = :number
               OR instr(s.customer_name, :text) > 0 OR instr(s.customer_phone, :text) > 0))";
    params["number"] = number;
    params["text"] = search;
  }
  // Sales with the same created_at are ordered by rowid, so the later insertion comes first.
  sql += " ORDER BY s.created_at DESC, s.rowid DESC LIMIT :limit";
  // A limit of 0 becomes 1 and 5000 becomes 1000.
  params["limit"] = std::clamp<std::int64_t>(query.limit.value_or(DEFAULT_LIMIT), 1, MAX_LIMIT);
  return ctx.db.all(sql, params);
}

std::optional<nlohmann::json> saleDetail(const store::DomainContext& ctx, std::string_view saleId) {
  auto& db = ctx.db;
  const Params id = Params::array({saleId});
  auto sale = db.get(std::string(SALE_WITH_SELLER) + "WHERE s.id = ?", id);
  if (!sale) return std::nullopt;

  nlohmann::json online = nullptr;
  // Has to come before the result is built, since the sale row is moved into it. `online` stays
  // null for a shop sale or when no order row is found; among several, the highest cycle is taken.
  if ((*sale)["channel"] == "online") {
    if (auto order = db.get(R"(SELECT id, remote_order_id, delivered_at, city, payment, balance, status, delivery_fee
                               FROM online_orders WHERE sale_id = ? ORDER BY cycle DESC LIMIT 1)",
                            id)) {
      online = std::move(*order);
    }
  }
  return nlohmann::json{
      {"sale", std::move(*sale)},
      {"lines", rows(db.all("SELECT * FROM sale_lines WHERE sale_id = ? ORDER BY rowid", id))},
      {"payments", rows(db.all("SELECT method, amount FROM sale_payments WHERE sale_id = ? ORDER BY rowid", id))},
      {"returns", rows(db.all(R"(SELECT id, number, created_at, total, refund_method, reason FROM returns
                                  WHERE sale_id = ? ORDER BY created_at, rowid)",
                              id))},
      {"online", std::move(online)},
      {"returnNeedsApproval", !mayRefund(ctx)}};
}

}  // namespace qasirola::selling
