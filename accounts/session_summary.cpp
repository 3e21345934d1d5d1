/*
 * Works out the totals of one cash session and the cash its drawer should hold. sessionSummary
 * reads the session row, then the single-row totals, then the payments by method, and only then
 * derives expectedCash and the difference, since these need the earlier figures. toJson turns the
 * finished summary into the record's JSON form. Nothing is stored, so each call reflects the rows
 * as they are at that moment.
 */
#include "accounts/session_summary.h"

#include "store/database.h"
#include "store/pos_error.h"

namespace qasirola::accounts {

namespace {

// For columns that cannot be null, as get throws on null; COALESCE in the totals query guarantees
// this for its sums.
std::int64_t integer(const store::Row& row, const char* column) { return row[column].get<std::int64_t>(); }

std::optional<std::int64_t> optionalInteger(const store::Row& row, const char* column) {
  if (row[column].is_null()) return std::nullopt;
  return row[column].get<std::int64_t>();
}

// Returns are counted in the session they were recorded in, whichever session sold the goods.
// Website orders carry no session, so their sales never count here; their cash settlements do.
constexpr const char* TOTALS_SQL = R"(
SELECT
  (SELECT COUNT(*) FROM sales WHERE session_id = :sid) AS sales_count,
  (SELECT COALESCE(SUM(total), 0) FROM sales WHERE session_id = :sid) AS gross_sales,
  (SELECT COALESCE(SUM(discount), 0) FROM sales WHERE session_id = :sid) AS discounts,
  (SELECT COUNT(*) FROM returns WHERE session_id = :sid) AS returns_count,
  (SELECT COALESCE(SUM(total), 0) FROM returns WHERE session_id = :sid) AS refunds,
  (SELECT COALESCE(SUM(total), 0) FROM returns WHERE session_id = :sid AND refund_method = 'cash') AS cash_refunds,
  (SELECT COALESCE(-SUM(amount), 0) FROM customer_ledger
     WHERE session_id = :sid AND kind = 'payment' AND method = 'cash') AS customer_payments_cash,
  (SELECT COALESCE(SUM(amount), 0) FROM online_settlements WHERE session_id = :sid AND method = 'cash') AS online_cash,
  (SELECT COALESCE(SUM(amount), 0) FROM cash_moves WHERE session_id = :sid AND kind = 'in') AS cash_in,
  (SELECT COALESCE(SUM(amount), 0) FROM cash_moves WHERE session_id = :sid AND kind = 'out') AS cash_out,
  (SELECT COALESCE(SUM(amount), 0) FROM expenses WHERE session_id = :sid AND method = 'cash') AS cash_expenses
)";

constexpr const char* BY_METHOD_SQL = R"(
SELECT p.method, SUM(p.amount) AS amount
FROM sale_payments p JOIN sales s ON s.id = p.sale_id
WHERE s.session_id = ?
GROUP BY p.method
)";

}  // namespace

nlohmann::json toJson(const SessionSummary& s) {
  // An empty optional becomes an explicit null, so the keys stay present for a session that is not
  // closed or counted yet.
  const auto orNull = [](const auto& value) { return value ? nlohmann::json(*value) : nlohmann::json(nullptr); };
  return {
      {"sessionId", s.sessionId},
      {"number", s.number},
      {"openedAt", s.openedAt},
      {"closedAt", orNull(s.closedAt)},
      {"openingCash", s.openingCash},
      {"salesCount", s.salesCount},
      {"grossSales", s.grossSales},
      {"discounts", s.discounts},
      {"byMethod",
       {{"cash", s.byMethod.cash},
        {"card", s.byMethod.card},
        {"transfer", s.byMethod.transfer},
        {"credit", s.byMethod.credit}}},
      {"returnsCount", s.returnsCount},
      {"refunds", s.refunds},
      {"cashRefunds", s.cashRefunds},
      {"customerPaymentsCash", s.customerPaymentsCash},
      {"onlineCash", s.onlineCash},
      {"cashIn", s.cashIn},
      {"cashOut", s.cashOut},
      {"cashExpenses", s.cashExpenses},
      {"expectedCash", s.expectedCash},
      {"countedCash", orNull(s.countedCash)},
      {"difference", orNull(s.difference)},
  };
}

// Works for open and closed sessions alike; an unknown id throws.
SessionSummary sessionSummary(const store::DomainContext& ctx, std::string_view sessionId) {
  auto& db = ctx.db;
  const auto session =
      db.get("SELECT id, number, opened_at, closed_at, opening_cash, counted_cash FROM sessions WHERE id = ?",
             store::Params::array({sessionId}));
  if (!session) throw store::PosError("الصندوق غير موجود.");

  SessionSummary s;
  s.sessionId = (*session)["id"];
  s.number = integer(*session, "number");
  s.openedAt = (*session)["opened_at"];
  if (!(*session)["closed_at"].is_null()) s.closedAt = (*session)["closed_at"];
  s.openingCash = integer(*session, "opening_cash");

  // Each figure is its own subquery, so the query returns one row even for a session without
  // activity, and no join can multiply the amounts.
  const auto totals = *db.get(TOTALS_SQL, {{"sid", sessionId}});
  s.salesCount = integer(totals, "sales_count");
  s.grossSales = integer(totals, "gross_sales");
  s.discounts = integer(totals, "discounts");
  s.returnsCount = integer(totals, "returns_count");
  s.refunds = integer(totals, "refunds");
  s.cashRefunds = integer(totals, "cash_refunds");
  // The query flips the sign of the ledger sum: payments entered as -4000 arrive here as 4000 and
  // add to the drawer.
  s.customerPaymentsCash = integer(totals, "customer_payments_cash");
  s.onlineCash = integer(totals, "online_cash");
  s.cashIn = integer(totals, "cash_in");
  s.cashOut = integer(totals, "cash_out");
  s.cashExpenses = integer(totals, "cash_expenses");

  for (const auto& row : db.all(BY_METHOD_SQL, store::Params::array({sessionId}))) {
    const std::string method = row["method"];
    const std::int64_t amount = integer(row, "amount");
    // Only these four methods are copied; an amount under another name is left out of the summary.
    if (method == "cash") s.byMethod.cash = amount;
    if (method == "card") s.byMethod.card = amount;
    if (method == "transfer") s.byMethod.transfer = amount;
    if (method == "credit") s.byMethod.credit = amount;
  }

  // Only cash counts here; card, transfer and credit sales never reach the drawer. Opening 20000,
  // cash sales 50000, cash refunds 3000, customer payments 4000, no online cash, 1000 in, 10000
  // out and expenses 2000 leave 60000.
  s.expectedCash = s.openingCash + s.byMethod.cash - s.cashRefunds + s.customerPaymentsCash + s.onlineCash + s.cashIn -
                   s.cashOut - s.cashExpenses;
  s.countedCash = optionalInteger(*session, "counted_cash");
  // Negative when cash is short: 59500 counted against 60000 expected gives -500. Without a count
  // the difference stays unset, which differs from a difference of 0.
  if (s.countedCash) s.difference = *s.countedCash - s.expectedCash;
  return s;
}

}  // namespace qasirola::accounts
