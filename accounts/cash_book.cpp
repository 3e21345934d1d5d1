/*
 * Builds the cash book: what went in and out of the drawer in each session, with a running
 * balance. cashBook checks the permission and the query, loads the sessions that overlap the
 * period, and has appendSession write each one as an opening, its events in time order and, once
 * counted, a closing. sessionEvents gathers those events from sales, returns, customer payments,
 * online settlements, cash moves and expenses. Filters run only after the balances are computed,
 * so a filtered line still shows the balance of the whole drawer.
 */
#include "accounts/cash_book.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "access/permissions.h"
#include "catalog/money.h"
#include "store/database.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::accounts {

namespace {

using store::Params;
using store::Row;

struct KindLabel {
  std::string_view kind;
  std::string_view label;
};

// Holds the same eight kinds as CASH_BOOK_KINDS in the header. A kind added there but not here
// would pass checkQuery and be shown as its raw key.
constexpr KindLabel KIND_LABELS[] = {
    {"opening", "افتتاح الصندوق"}, {"sale", "بيع"},  {"refund", "إرجاع"},   {"collection", "تحصيل دين"},
    {"in", "إدخال"},               {"out", "إخراج"}, {"expense", "مصروف"}, {"closing", "فرق الجرد"},
};

std::int64_t integer(const Row& row, const char* column) { return store::integerOrZero(row[column]); }

// Lower case for the search: ASCII and the accented capitals of Latin-1 (French labels).
std::string lowered(std::string_view input) {
  std::string out(input);
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      // In UTF-8 these capitals are 0xC3 followed by 0x80 to 0x9E, and the small letter is 32
      // higher: É is C3 89, é is C3 A9. 0x97 is the multiplication sign, which has no small form.
      auto next = static_cast<unsigned char>(out[i + 1]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97) out[i + 1] = static_cast<char>(next + 32);
      ++i;
    }
  }
  return out;
}

// Sessions opened before `to` and still open or closed at or after `from`, in order of opening.
constexpr const char* SESSIONS_SQL = R"(
SELECT s.id, s.number, s.opened_at, s.opening_cash, s.closed_at, s.counted_cash, u.name AS user_name
FROM sessions s LEFT JOIN users u ON u.id = s.user_id
WHERE s.opened_at < :to AND (s.closed_at IS NULL OR s.closed_at = '' OR s.closed_at >= :from)
ORDER BY s.opened_at, s.number
)";

// A session's sales in order, and apart the cash part of those paid at least partly in cash: both
// are ranges of their session's index.
constexpr const char* SALES_SQL = R"(
SELECT id, number, created_at, customer_name, user_id
FROM sales
WHERE session_id = ?
ORDER BY created_at, number
)";

// A sale with no row here is left out of the book by sessionEvents.
constexpr const char* SALE_CASH_SQL = "SELECT sale_id, amount FROM session_sale_cash WHERE session_id = ?";

constexpr const char* RETURNS_SQL = R"(
SELECT r.id, r.number, r.created_at, r.reason, r.total, r.user_id
FROM returns r
WHERE r.session_id = ? AND r.refund_method = 'cash'
ORDER BY r.created_at, r.number
)";

// A payment lowers the debt and is stored negative, so the sign is turned: -5000 in the ledger is
// 5000 received. The left join keeps a payment whose customer row is missing.
constexpr const char* COLLECTIONS_SQL = R"(
SELECT l.id, l.created_at, -l.amount AS paid, c.name AS customer_name, l.user_id
FROM customer_ledger l LEFT JOIN customers c ON c.id = l.customer_id
WHERE l.session_id = ? AND l.kind = 'payment' AND l.method = 'cash'
ORDER BY l.created_at, l.rowid
)";

constexpr const char* SETTLEMENTS_SQL = R"(
SELECT t.id, t.created_at, t.amount, o.remote_order_id, t.user_id
FROM online_settlements t LEFT JOIN online_orders o ON o.id = t.online_order_id
WHERE t.session_id = ? AND t.method = 'cash'
ORDER BY t.created_at, t.rowid
)";

// A correction is a row whose reversal_of names the row it corrects, so whether a move is reversed
// is found by looking for such a row.
constexpr const char* MOVES_SQL = R"(
SELECT m.id, m.created_at, m.kind, m.amount, m.reason, m.category, m.source, m.reversal_of, m.user_id,
  EXISTS (SELECT 1 FROM cash_moves r WHERE r.reversal_of = m.id) AS reversed,
  (SELECT COUNT(*) FROM attachments a WHERE a.ref_type = 'cash_move' AND a.ref_id = m.id) AS attachments
FROM cash_moves m
WHERE m.session_id = ?
ORDER BY m.created_at, m.rowid
)";

// The source, reversal and attachment columns have the same names as in MOVES_SQL because
// correctable reads both kinds of row.
constexpr const char* EXPENSES_SQL = R"(
SELECT e.id, e.created_at, e.amount, e.note, e.category, e.source, e.reversal_of, e.user_id,
  EXISTS (SELECT 1 FROM expenses r WHERE r.reversal_of = e.id) AS reversed,
  (SELECT COUNT(*) FROM attachments a WHERE a.ref_type = 'expense' AND a.ref_id = e.id) AS attachments
FROM expenses e
WHERE e.session_id = ? AND e.method = 'cash'
ORDER BY e.created_at, e.rowid
)";

// Names of the users by id, read once for the whole book.
using UserNames = std::unordered_map<std::string, std::string>;

UserNames userNames(store::Database& db) {
  UserNames names;
  for (const auto& row : db.all("SELECT id, name FROM users")) names.emplace(store::textOrEmpty(row["id"]), store::textOrEmpty(row["name"]));
  return names;
}

// Collects the cash events of one session, source by source, and leaves their balance for
// appendSession to fill in. The order of the loops matters, since events with equal times keep it
// after sorting.
std::vector<CashBookEntry> sessionEvents(store::Database& db, const Row& session, const UserNames& users) {
  const Params sid = Params::array({session["id"]});
  const auto number = integer(session, "number");
  std::vector<CashBookEntry> events;
  // Starts an entry with the fields shared by the sources read as records. The prefix keeps keys
  // apart when two tables use the same id. The returned reference points into events and is valid
  // only until the next entry is added, so each loop finishes one entry before it starts another.
  const auto add = [&](std::string prefix, const Row& row, std::string kind) -> CashBookEntry& {
    CashBookEntry& e = events.emplace_back();
    e.key = prefix + ":" + store::textOrEmpty(row["id"]);
    e.at = store::textOrEmpty(row["created_at"]);
    e.kind = std::move(kind);
    e.sessionNumber = number;
    // A row without a known user keeps an empty name.
    if (const auto user = users.find(store::textOrEmpty(row["user_id"])); user != users.end()) e.user = user->second;
    return e;
  };

  // Sales are most of the book: their rows are read column by column, without a record each.
  std::unordered_map<std::string, std::int64_t> cashOfSale;
  // Loaded before the sales are read, so that each sale can be looked up by its id.
  db.each(SALE_CASH_SQL, sid, [&](const store::Database::Columns& sale) {
    cashOfSale.emplace(sale.text(0), sale.integer(1));
  });
  // Column numbers follow the SELECT: 0 id, 1 number, 2 created_at, 3 customer_name, 4 user_id. A
  // change to that list must be made here too.
  db.each(SALES_SQL, sid, [&](const store::Database::Columns& sale) {
    const auto id = sale.text(0);
    const auto cash = cashOfSale.find(id);
    // Leaves only this callback; reading goes on with the next sale.
    if (cash == cashOfSale.end()) return;
    CashBookEntry& e = events.emplace_back();
    e.key = "s:" + id;
    e.at = sale.text(2);
    e.kind = "sale";
    e.sessionNumber = number;
    if (const auto user = users.find(sale.text(4)); user != users.end()) e.user = user->second;
    e.ref = "#" + std::to_string(sale.integer(1));
    e.label = "فاتورة بيع " + e.ref;
    if (const auto customer = sale.text(3); !customer.empty()) e.label += " — " + customer;
    e.category = "مبيعات نقدية";
    // The cash part, not the sale's total: a sale of 30000 with 10000 in cash and the rest by card
    // adds 10000.
    e.cashIn = cash->second;
  });
  for (const auto& row : db.all(RETURNS_SQL, sid)) {
    auto& e = add("r", row, "refund");
    e.ref = "R" + std::to_string(integer(row, "number"));
    e.label = "إرجاع " + e.ref;
    if (const auto reason = store::textOrEmpty(row["reason"]); !reason.empty()) e.label += " — " + reason;
    e.category = "مرتجعات";
    e.cashOut = integer(row, "total");
  }
  for (const auto& row : db.all(COLLECTIONS_SQL, sid)) {
    auto& e = add("c", row, "collection");
    e.label = "تحصيل من " + store::textOrEmpty(row["customer_name"]);
    e.category = "تحصيل ديون الزبناء";
    e.cashIn = integer(row, "paid");
  }
  for (const auto& row : db.all(SETTLEMENTS_SQL, sid)) {
    // The sign decides kind, wording and side: 2500 is a collection with cashIn 2500, -2500 a
    // refund with cashOut 2500. Neither side then holds a negative number.
    const auto amount = integer(row, "amount");
    const auto order = "#" + std::to_string(integer(row, "remote_order_id"));
    auto& e = add("w", row, amount >= 0 ? "collection" : "refund");
    e.ref = order;
    if (amount >= 0) {
      e.label = "تحصيل طلب موقع " + order + " من شركة التوصيل";
      e.category = "تحصيل طلبات الموقع";
      e.cashIn = amount;
    } else {
      e.label = "إرجاع مبلغ طلب موقع " + order;
      e.category = "مرتجعات طلبات الموقع";
      e.cashOut = -amount;
    }
  }
  // Ties the entry to its stored row and copies its correction state. Any source text other than
  // whatsapp becomes counter, so the entry has one of the two values that checkQuery accepts as a
  // filter.
  const auto correctable = [](CashBookEntry& e, const Row& row, const char* refType) {
    e.refType = refType;
    e.refId = store::textOrEmpty(row["id"]);
    e.source = store::textOrEmpty(row["source"]) == "whatsapp" ? "whatsapp" : "counter";
    e.reversalOf = store::textOrEmpty(row["reversal_of"]);
    e.reversed = integer(row, "reversed") != 0;
    e.attachments = integer(row, "attachments");
  };
  for (const auto& row : db.all(MOVES_SQL, sid)) {
    // Any kind other than "in" is treated as money out.
    const bool in = store::textOrEmpty(row["kind"]) == "in";
    auto& e = add("m", row, in ? "in" : "out");
    e.label = store::textOrEmpty(row["reason"]);
    // The fallback is stored in the entry, so it also appears in the book's category list and can
    // be filtered on.
    e.category = store::textOrEmpty(row["category"]).empty() ? "أخرى" : store::textOrEmpty(row["category"]);
    (in ? e.cashIn : e.cashOut) = integer(row, "amount");
    correctable(e, row, "cash_move");
  }
  for (const auto& row : db.all(EXPENSES_SQL, sid)) {
    auto& e = add("e", row, "expense");
    e.category = store::textOrEmpty(row["category"]);
    e.label = store::textOrEmpty(row["note"]).empty() ? e.category : store::textOrEmpty(row["note"]);
    // A correcting expense has a negative amount: money back into the drawer.
    const auto amount = integer(row, "amount");
    if (amount >= 0) {
      e.cashOut = amount;
    } else {
      e.cashIn = -amount;
    }
    correctable(e, row, "expense");
  }
  return events;
}

// The order of the events by time; events of the same instant keep the order of their sources
// above. Indexes are sorted, so each entry is moved once, straight into the book.
std::vector<std::size_t> chronological(const std::vector<CashBookEntry>& events) {
  std::vector<std::size_t> order(events.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Times are compared as text, which gives the order in time only while all sources store the
  // same ISO format.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return events[a].at < events[b].at; });
  return order;
}

// The session's entries from its opening to its closing, with the running drawer balance.
void appendSession(store::Database& db, const Row& session, const UserNames& users, std::vector<CashBookEntry>& book) {
  const auto number = integer(session, "number");
  CashBookEntry opening;
  opening.key = "o:" + store::textOrEmpty(session["id"]);
  opening.at = store::textOrEmpty(session["opened_at"]);
  opening.kind = "opening";
  opening.sessionNumber = number;
  opening.ref = "#" + std::to_string(number);
  opening.label = "افتتاح الصندوق رقم " + std::to_string(number);
  opening.category = "رصيد الافتتاح";
  opening.user = store::textOrEmpty(session["user_name"]);
  // The float counts as cash in, so the running balance starts from it.
  opening.cashIn = integer(session, "opening_cash");

  std::int64_t balance = 0;
  // Must be called in time order, since each balance builds on the last: an opening of 20000, a
  // sale of 5000 and an expense of 3000 give 20000, 25000 and 22000.
  const auto walk = [&](CashBookEntry&& entry) {
    balance += entry.cashIn - entry.cashOut;
    entry.balance = balance;
    book.push_back(std::move(entry));
  };
  auto events = sessionEvents(db, session, users);
  // The opening is kept out of the sort, so it comes first even if an event bears the same time or
  // an earlier one.
  walk(std::move(opening));
  for (const auto i : chronological(events)) walk(std::move(events[i]));

  const auto closedAt = store::textOrEmpty(session["closed_at"]);
  // A session still open, or closed without a counted amount, ends without a closing line.
  if (closedAt.empty() || !session["counted_cash"].is_number()) return;
  const auto counted = integer(session, "counted_cash");
  // Compares the count with the balance the events lead to. With 22000 expected and 21500 counted
  // the difference is -500, written as cashOut 500 in the shortage category; a surplus goes to
  // cashIn, and an exact count leaves both at zero.
  const auto difference = counted - balance;
  CashBookEntry closing;
  closing.key = "z:" + store::textOrEmpty(session["id"]);
  closing.at = closedAt;
  closing.kind = "closing";
  closing.sessionNumber = number;
  closing.ref = "Z" + std::to_string(number);
  closing.label = "إغلاق الصندوق — المعدود " + catalog::plainAmount(counted, '.');
  closing.category = difference == 0 ? "مطابق" : difference > 0 ? "فائض" : "عجز";
  closing.cashIn = difference > 0 ? difference : 0;
  closing.cashOut = difference < 0 ? -difference : 0;
  // Set directly instead of through walk; the result is the same, as the expected balance plus the
  // difference is the counted amount.
  closing.balance = counted;
  book.push_back(std::move(closing));
}

// An absent value gives an empty string, which matches takes as no search.
std::string filterText(const std::optional<std::string>& value) {
  return value ? std::string(store::trimText(*value)) : std::string();
}

// Says whether an entry passes the period and every filter given. The search text must arrive in
// lower case, because only the entry's own text is lowered here.
bool matches(const CashBookEntry& e, const CashBookQuery& q, const std::string& search) {
  // The end is exclusive: an entry exactly at q.to belongs to the next period.
  if (e.at < q.from || e.at >= q.to) return false;
  if (q.kind && !q.kind->empty() && e.kind != *q.kind) return false;
  if (q.category && !q.category->empty() && e.category != *q.category) return false;
  if (q.source && !q.source->empty() && e.source != *q.source) return false;
  if (!search.empty()) {
    // The spaces between fields stop a search word without spaces from matching across the end of
    // one and the start of the next.
    const auto haystack = lowered(e.label + " " + e.ref + " " + e.category + " " + e.user);
    if (haystack.find(search) == std::string::npos) return false;
  }
  return true;
}

// Refuses a missing bound and an unknown kind or source before any session is read. The category
// is not checked, as categories come from the rows themselves; an unknown one just matches no
// entry.
void checkQuery(const CashBookQuery& q) {
  if (q.from.empty() || q.to.empty()) throw store::PosError("الفترة غير صالحة.");
  if (q.kind && !q.kind->empty() && std::find(std::begin(CASH_BOOK_KINDS), std::end(CASH_BOOK_KINDS), *q.kind) ==
                                         std::end(CASH_BOOK_KINDS)) {
    throw store::PosError("نوع الحركة غير صالح.");
  }
  if (q.source && !q.source->empty() && *q.source != "counter" && *q.source != "whatsapp") {
    throw store::PosError("المصدر غير صالح.");
  }
}

}  // namespace

std::string cashBookKindLabel(std::string_view kind) {
  for (const auto& [k, label] : KIND_LABELS) {
    if (k == kind) return std::string(label);
  }
  return std::string(kind);
}

CashBook cashBook(const store::DomainContext& ctx, const CashBookQuery& query) {
  access::requirePermission(ctx, "cash_book");
  checkQuery(query);

  std::vector<CashBookEntry> all;
  const auto users = userNames(ctx.db);
  for (const auto& session : ctx.db.all(SESSIONS_SQL, {{"from", query.from}, {"to", query.to}})) {
    appendSession(ctx.db, session, users, all);
  }

  CashBook book;
  std::set<std::string> categories;
  // The set drops duplicates and sorts the names. This must stay ahead of erase_if, or choosing
  // one category would cut the list down to that one.
  for (const auto& e : all) categories.insert(e.category);
  book.categories.assign(categories.begin(), categories.end());

  const auto search = lowered(filterText(query.search));
  std::erase_if(all, [&](const CashBookEntry& e) { return !matches(e, query, search); });
  book.entries = std::move(all);
  for (const auto& e : book.entries) {
    // Net is therefore movement, not drawer content: an opening of 20000, a sale of 5000 and an
    // expense of 3000 give a net of 2000 while the last balance is 22000. Closing differences do
    // count, on the side they fall.
    if (e.kind != "opening") book.totals.cashIn += e.cashIn;
    book.totals.cashOut += e.cashOut;
  }
  book.totals.net = book.totals.cashIn - book.totals.cashOut;
  // Counts the lines kept by the filters, opening and closing lines included.
  book.totals.count = static_cast<std::int64_t>(book.entries.size());
  return book;
}

// Amounts go out as plain integers in centimes; formatting is left to the reader of the JSON.
nlohmann::json toJson(const CashBookEntry& e) {
  return {
      {"key", e.key},
      {"at", e.at},
      {"kind", e.kind},
      {"sessionNumber", e.sessionNumber},
      {"ref", e.ref},
      {"label", e.label},
      {"category", e.category},
      {"source", e.source},
      {"user", e.user},
      {"cashIn", e.cashIn},
      {"cashOut", e.cashOut},
      {"balance", e.balance},
      {"refType", e.refType},
      {"refId", e.refId},
      {"reversalOf", e.reversalOf},
      {"reversed", e.reversed},
      {"attachments", e.attachments},
  };
}

nlohmann::json toJson(const CashBook& book) {
  // Starts as an array so that a book without entries gives [] and not null.
  auto entries = nlohmann::json::array();
  for (const auto& e : book.entries) entries.push_back(toJson(e));
  return {
      {"entries", std::move(entries)},
      {"totals",
       {{"cashIn", book.totals.cashIn},
        {"cashOut", book.totals.cashOut},
        {"net", book.totals.net},
        {"count", book.totals.count}}},
      {"categories", book.categories},
  };
}

}  // namespace qasirola::accounts
