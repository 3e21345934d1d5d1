/*
 * Checks how cashBook gathers the cash events of a session into one list with a running drawer
 * balance, and how it sums, filters and marks them. Sessions, moves, expenses and corrections go
 * through the real operations; sales, returns, settlements and customer payments are inserted as
 * rows. The fixture's clock moves on at each reading, so the order of the calls in a test is the
 * order of the entries expected. Amounts are in hundredths.
 */
#include "accounts/cash_book.h"

#include <gtest/gtest.h>

#include "accounts/cash_corrections.h"
#include "accounts/cash_moves.h"
#include "accounts/expenses.h"
#include "accounts/session_summary.h"
#include "accounts/sessions.h"
#include "accounts_fixture.h"

namespace qasirola::accounts {
namespace {

using testing::AccountsTest;
using testing::refusal;

// The fixture's clock starts at 10:00 on this day and moves by seconds, so what the tests record
// falls between these two bounds.
constexpr const char* DAY_START = "2026-03-01T00:00:00.000Z";
constexpr const char* DAY_END = "2026-03-02T00:00:00.000Z";

class CashBookTest : public AccountsTest {
 protected:
  std::string open(std::int64_t float_) { return openSession(ctxFor(manager), float_)["id"].get<std::string>(); }

  CashBook book(CashBookQuery query = {DAY_START, DAY_END}) { return cashBook(ctxFor(manager), query); }

  std::string move(const std::string& kind, std::int64_t amount, const std::string& reason) {
    return recordCashMove(ctxFor(manager), {.kind = kind, .amount = amount, .reason = reason});
  }

  // Adds only the row that links a file to an entry, since the book shows how many there are.
  void attach(const std::string& refType, const std::string& refId) {
    db->run(R"(INSERT INTO attachments (id, ref_type, ref_id, mime, data, bytes, created_at)
               VALUES (?, ?, ?, 'image/jpeg', 'AAAA', 3, ?))",
            store::Params::array({store::newId(), refType, refId, tick()}));
  }

  // A payment is negative in the customer's ledger because it lowers his debt, yet the book has to
  // show it as money in. The customer's balance is left alone; the book works from the ledger row.
  void customerPaysCash(const std::string& sessionId, const std::string& name, std::int64_t amount) {
    const auto customerId = store::newId();
    db->run("INSERT INTO customers (id, name, created_at) VALUES (?, ?, ?)",
            store::Params::array({customerId, name, tick()}));
    db->run(R"(INSERT INTO customer_ledger (id, customer_id, kind, amount, method, user_id, session_id, created_at)
               VALUES (?, ?, 'payment', ?, 'cash', ?, ?, ?))",
            store::Params::array({store::newId(), customerId, -amount, cashier.id, sessionId, tick()}));
  }
};

std::vector<std::string> kindsOf(const CashBook& b) {
  std::vector<std::string> kinds;
  for (const auto& e : b.entries) kinds.push_back(e.kind);
  return kinds;
}

TEST_F(CashBookTest, APeriodWithoutSessionsIsEmptyAndOnlyUsersWithTheBookMayReadIt) {
  open(5000);
  // The session opens at 10:00 on 1 March, after this period has ended.
  const auto empty = book({"2026-02-01T00:00:00.000Z", "2026-03-01T00:00:00.000Z"});
  EXPECT_TRUE(empty.entries.empty());
  EXPECT_TRUE(empty.categories.empty());
  EXPECT_EQ(empty.totals.cashIn, 0);
  EXPECT_EQ(empty.totals.cashOut, 0);
  EXPECT_EQ(empty.totals.net, 0);
  EXPECT_EQ(empty.totals.count, 0);

  EXPECT_EQ(refusal([&] { cashBook(ctxFor(cashier), {DAY_START, DAY_END}); }).code(), "forbidden");
  // The cashier alone is refused, but a manager named as approver lends him the right.
  EXPECT_NO_THROW(cashBook(ctxFor(cashier, manager), {DAY_START, DAY_END}));
  EXPECT_EQ(refusal([&] { book({DAY_START, DAY_END, "bogus"}); }).code(), "invalid");
  // The fields of the query are start, end, kind, category, source and search text, so this is an
  // unknown source, while the one above is an unknown kind.
  EXPECT_EQ(refusal([&] { book({DAY_START, DAY_END, std::nullopt, std::nullopt, "email"}); }).code(), "invalid");
  EXPECT_EQ(refusal([&] { book({"", DAY_END}); }).code(), "invalid");
}

// Every source of a session in order, each with the drawer balance it left; the balance before the
// closing is the session's expected cash.
TEST_F(CashBookTest, EverySourceOfASessionRunsIntoItsBalanceAndTheCount) {
  const auto session = open(10000);
  insertSale(session, 5000, 0, {{"cash", 3000}, {"card", 2000}});  // split: only the cash part
  insertSale(session, 4000, 0, {{"card", 4000}});                  // no cash: not listed
  // This is sale number 3: the card sale took number 2 without appearing in the book, so the
  // labels below go from #1 to #3.
  const auto cashSale = insertSale(session, 1500, 0, {{"cash", 1500}});
  insertReturn(cashSale, session, 500, "cash");
  insertReturn(cashSale, session, 700, "card");  // not a drawer event
  customerPaysCash(session, "سعيد", 2500);
  // Each settlement brings its own website sale, without a session and paid by "cod", so only the
  // settlement itself shows up in the drawer. A negative one is money paid back and becomes a
  // refund.
  insertSettlement(session, 8000, "cash");
  insertSettlement(session, -1000, "cash");
  insertSettlement(session, 9000, "transfer");
  const auto in = move("in", 2000, "فكة");
  const auto out = move("out", 1200, "بنك");
  const auto expense = recordExpense(ctxFor(manager), {.category = "نقل", .amount = 600});
  recordExpense(ctxFor(manager), {.category = "كراء", .amount = 900, .method = "card"});  // not from the drawer
  attach("expense", expense);
  attach("expense", expense);
  attach("cash_move", in);
  // Read before the closing, from the session summary instead of the book, so the two calculations
  // check each other. Both must reach 23700.
  const auto expectedCash = sessionSummary(ctxFor(manager), session).expectedCash;
  // Counts 24000 instead of 23700, which makes a surplus of 300; the closing label shows the count
  // as 240.00.
  closeSession(ctxFor(manager), expectedCash + 300);

  const auto b = book();
  EXPECT_EQ(kindsOf(b), (std::vector<std::string>{"opening", "sale", "sale", "refund", "collection", "collection",
                                                  "refund", "in", "out", "expense", "closing"}));
  struct Expected {
    std::int64_t in, out, balance;
    std::string label;
  };
  const std::vector<Expected> expected = {
      {10000, 0, 10000, "افتتاح الصندوق رقم 1"},
      {3000, 0, 13000, "فاتورة بيع #1"},
      {1500, 0, 14500, "فاتورة بيع #3"},
      {0, 500, 14000, "إرجاع R1"},
      {2500, 0, 16500, "تحصيل من سعيد"},
      {8000, 0, 24500, "تحصيل طلب موقع #1 من شركة التوصيل"},
      {0, 1000, 23500, "إرجاع مبلغ طلب موقع #2"},
      {2000, 0, 25500, "فكة"},
      {0, 1200, 24300, "بنك"},
      {0, 600, 23700, "نقل"},
      {300, 0, expectedCash + 300, "إغلاق الصندوق — المعدود 240.00"},
  };
  ASSERT_EQ(b.entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(b.entries[i].cashIn, expected[i].in) << i;
    EXPECT_EQ(b.entries[i].cashOut, expected[i].out) << i;
    EXPECT_EQ(b.entries[i].balance, expected[i].balance) << i;
    EXPECT_EQ(b.entries[i].label, expected[i].label) << i;
  }
  // The last expense comes just before the closing, so its balance is what the drawer should hold
  // before the count corrects it.
  EXPECT_EQ(b.entries[9].balance, expectedCash);
  EXPECT_EQ(b.entries[10].category, "فائض");
  EXPECT_EQ(b.entries[10].user, "");
  EXPECT_EQ(b.entries[9].attachments, 2);
  EXPECT_EQ(b.entries[7].attachments, 1);
  EXPECT_EQ(b.entries[7].refType, "cash_move");
  EXPECT_EQ(b.entries[9].refType, "expense");
  EXPECT_EQ(b.entries[9].refId, expense);
  EXPECT_EQ(b.entries[3].refType, "");
  // A cash move recorded without a category is listed under the general one.
  EXPECT_EQ(b.entries[7].category, "أخرى");

  // The float never counts as money in; the surplus does.
  EXPECT_EQ(b.totals.cashIn, 3000 + 1500 + 2500 + 8000 + 2000 + 300);
  EXPECT_EQ(b.totals.cashOut, 500 + 1000 + 1200 + 600);
  // 17300 in less 3300 out gives 14000, which is also the step from the float of 10000 to the
  // 24000 counted.
  EXPECT_EQ(b.totals.net, b.totals.cashIn - b.totals.cashOut);
  // The opening and the closing count as entries, although the float is kept out of the sums.
  EXPECT_EQ(b.totals.count, 11);
}

TEST_F(CashBookTest, TheClosingDifferenceIsMatchedASurplusInOrAShortageOut) {
  struct Case {
    std::int64_t counted;
    std::string category;
    std::int64_t in, out;
  };
  // The float of 5000 and a cash sale of 2000 make 7000 expected. Counting 7000 matches, 7250 is
  // 250 too much and goes in, 6000 is 1000 too little and goes out.
  for (const auto& c : {Case{7000, "مطابق", 0, 0}, Case{7250, "فائض", 250, 0}, Case{6000, "عجز", 0, 1000}}) {
    // Starts each count in a new database. The fixture's clock and number counters run on, so
    // nothing here may rely on the sale number.
    SetUp();
    const auto session = open(5000);
    insertSale(session, 2000, 0, {{"cash", 2000}});
    closeSession(ctxFor(manager), c.counted);
    const auto b = book();
    ASSERT_EQ(b.entries.size(), 3u);
    const auto& closing = b.entries.back();
    EXPECT_EQ(closing.category, c.category) << c.counted;
    EXPECT_EQ(closing.cashIn, c.in);
    EXPECT_EQ(closing.cashOut, c.out);
    // The difference is applied to the running balance, so the book ends on the counted amount in
    // all three cases.
    EXPECT_EQ(closing.balance, c.counted);
    EXPECT_EQ(b.totals.cashIn, 2000 + c.in);
    EXPECT_EQ(b.totals.cashOut, c.out);
  }
}

TEST_F(CashBookTest, ASessionOpenedBeforeThePeriodKeepsItsBalanceFromTheOpening) {
  const auto session = open(10000);
  insertSale(session, 2000, 0, {{"cash", 2000}});
  // Takes one reading of the clock as the start of the period: the opening and the first sale lie
  // before it, the move and the second sale after it.
  const auto from = tick();
  move("out", 500, "إيداع");
  insertSale(session, 1000, 0, {{"cash", 1000}});

  const auto b = book({from, DAY_END});
  EXPECT_EQ(kindsOf(b), (std::vector<std::string>{"out", "sale"}));
  // The running sum includes what the period leaves out: 10000 + 2000 - 500 = 11500, then 12500
  // after the second sale.
  EXPECT_EQ(b.entries[0].balance, 11500);
  EXPECT_EQ(b.entries[1].balance, 12500);
  // Unlike the balance, the totals cover the period alone, so the earlier sale of 2000 is missing
  // here.
  EXPECT_EQ(b.totals.cashIn, 1000);
  EXPECT_EQ(b.totals.cashOut, 500);
  // Categories come from the whole session, the opening included.
  EXPECT_EQ(b.categories, (std::vector<std::string>{"أخرى", "رصيد الافتتاح", "مبيعات نقدية"}));

  // A session closed before the period starts is left out altogether.
  closeSession(ctxFor(manager), 12500);
  // The new reading is later than the closing, so the session lies wholly before the period.
  EXPECT_TRUE(book({tick(), DAY_END}).entries.empty());
}

TEST_F(CashBookTest, CorrectionsAreMarkedAndAnExpenseCorrectionIsMoneyIn) {
  open(0);
  const auto expense = recordExpense(ctxFor(manager), {.category = "صيانة", .amount = 800, .note = "إصلاح"});
  const auto moveId = move("in", 300, "خطأ");
  // Each correction is a new entry at the end of the book; the entry it corrects stays where it
  // was.
  const auto expenseFix = reverseCashEntry(ctxFor(manager), "expense", expense, "مكرر");
  const auto moveFix = reverseCashEntry(ctxFor(manager), "cash_move", moveId, "سهو");

  const auto b = book();
  ASSERT_EQ(b.entries.size(), 5u);
  const auto& original = b.entries[1];
  // The note serves as the label when there is one; an expense without a note shows its category,
  // as in the test of all sources.
  EXPECT_EQ(original.label, "إصلاح");
  EXPECT_TRUE(original.reversed);
  EXPECT_TRUE(b.entries[2].reversed);
  const auto& fix = b.entries[3];
  EXPECT_EQ(fix.refId, expenseFix);
  // Only the original carries the reversed mark. The correction points back to it through
  // reversalOf.
  EXPECT_EQ(fix.reversalOf, expense);
  EXPECT_FALSE(fix.reversed);
  EXPECT_EQ(fix.cashIn, 800);
  EXPECT_EQ(fix.cashOut, 0);
  EXPECT_EQ(b.entries[4].refId, moveFix);
  EXPECT_EQ(b.entries[4].kind, "out");
  // The balance runs 0, -800, -500, 300 and back to 0: the drawer may go below zero on the way,
  // and two full corrections cancel out.
  EXPECT_EQ(b.entries[4].balance, 0);
}

TEST_F(CashBookTest, FiltersKeepTheRealBalancesAndTheUnfilteredCategories) {
  const auto session = open(1000);
  insertSale(session, 2000, 0, {{"cash", 2000}});
  recordCashMove(ctxFor(manager), {.kind = "in", .amount = 400, .reason = "Fond BANQUE", .source = "whatsapp"});
  recordExpense(ctxFor(manager), {.category = "نقل", .amount = 100});

  struct Case {
    CashBookQuery query;
    std::vector<std::string> kinds;
  };
  // An empty kind filters nothing, like one that is not given. The search text is trimmed and
  // ignores case, so "  banque " finds "Fond BANQUE". It also looks at user names: the manager's
  // name finds three entries but not the sale, which the fixture records under the cashier.
  // Entries recorded without a source count as "counter".
  const std::vector<Case> cases = {
      {{DAY_START, DAY_END, "sale"}, {"sale"}},
      {{DAY_START, DAY_END, "", "نقل"}, {"expense"}},
      {{DAY_START, DAY_END, std::nullopt, std::nullopt, "whatsapp"}, {"in"}},
      {{DAY_START, DAY_END, std::nullopt, std::nullopt, std::nullopt, "  banque "}, {"in"}},
      {{DAY_START, DAY_END, std::nullopt, std::nullopt, std::nullopt, "المسير"}, {"opening", "in", "expense"}},
      {{DAY_START, DAY_END, std::nullopt, std::nullopt, "counter"}, {"opening", "sale", "expense"}},
  };
  for (const auto& c : cases) {
    const auto b = book(c.query);
    EXPECT_EQ(kindsOf(b), c.kinds);
    // The opening, the sale, the move and the expense give four categories whatever the filter, so
    // a chosen filter does not shorten the list to choose from.
    EXPECT_EQ(b.categories.size(), 4u);
  }
  const auto whatsapp = book({DAY_START, DAY_END, std::nullopt, std::nullopt, "whatsapp"});
  // 1000 + 2000 + 400: the hidden opening and sale still count in the balance, while the number of
  // entries below covers only what is shown.
  EXPECT_EQ(whatsapp.entries[0].balance, 3400);
  EXPECT_EQ(whatsapp.totals.count, 1);
}

}  // namespace
}  // namespace qasirola::accounts
