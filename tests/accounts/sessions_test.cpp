/*
 * Drives a cash session from opening to listing against the fixture's database and checks returned
 * JSON, stored rows and journal entries together. The shop has at most one open session, so a test
 * closes one before opening the next. A summary of an open session is computed from sales,
 * returns, payments, settlements and cash moves; closing adds the counted amount and the
 * difference, stores that report in the row and journals its digest. Refusals are compared by
 * their exact Arabic text.
 */
#include "accounts/sessions.h"

#include <gtest/gtest.h>

#include "accounts/cash_corrections.h"
#include "accounts/cash_moves.h"
#include "accounts/customer_ledger.h"
#include "accounts/customers.h"
#include "accounts/expenses.h"
#include "accounts_fixture.h"

namespace qasirola::accounts {
namespace {

using testing::AccountsTest;
using testing::digestOf;
using testing::refusal;

using SessionsTest = AccountsTest;

TEST_F(SessionsTest, OpeningTakesAWholeFloatOfZeroOrMoreAndOneSessionAtMost) {
  // Negative, fractional, text and null amounts are all refused with one message.
  for (const nlohmann::json& bad :
       {nlohmann::json(-1), nlohmann::json(10.5), nlohmann::json("100"), nlohmann::json()}) {
    EXPECT_EQ(refusal([&] { openSession(ctxFor(cashier), bad); }).what(), std::string("مبلغ الافتتاح غير صالح."))
        << bad;
  }
  // None of the four refused openings may leave a session behind.
  EXPECT_FALSE(currentSession(ctxFor(cashier)));

  const auto opened = openSession(ctxFor(cashier), 0);
  EXPECT_EQ(opened["number"], 1);
  EXPECT_EQ(opened["opening_cash"], 0);
  EXPECT_EQ(opened["user_id"], cashier.id);
  EXPECT_EQ(opened["user_name"], "الكاشير");
  EXPECT_TRUE(opened["closed_at"].is_null());
  // The owner sees the session the cashier opened: the open session belongs to the shop, not to
  // the user asking.
  EXPECT_EQ(*currentSession(ctxFor(owner)), opened);

  // Whoever opened it, nobody opens a second one.
  EXPECT_EQ(refusal([&] { openSession(ctxFor(owner), 5000); }).what(), std::string("يوجد صندوق مفتوح بالفعل."));
  EXPECT_EQ(db->value("SELECT COUNT(*) FROM sessions"), 1);

  // Closing frees the single slot; without it the manager's opening below would be refused like
  // the owner's above.
  closeSession(ctxFor(cashier), 0);
  EXPECT_FALSE(currentSession(ctxFor(cashier)));
  // A double with a whole value is accepted and reads back as 12000, unlike 10.5 above.
  const auto second = openSession(ctxFor(manager), 12000.0);
  EXPECT_EQ(second["number"], 2);
  EXPECT_EQ(second["opening_cash"], 12000);

  // Open, close, open: the refused attempts add no entry. The size is asserted because the lines
  // below index into the vector.
  const auto entries = journal();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]["type"], "session_open");
  EXPECT_EQ(entries[0]["ref_id"], opened["id"]);
  // The digest is taken over the number and the float alone, under camelCase keys, although the
  // returned row uses opening_cash.
  EXPECT_EQ(entries[0]["digest"], digestOf({{"number", 1}, {"openingCash", 0}}));
  EXPECT_EQ(entries[2]["digest"], digestOf({{"number", 2}, {"openingCash", 12000}}));
}

// One session with every event that moves cash, and the things that must not: card, transfer and
// credit amounts, website sales, card payments, settlements by transfer, another session's events.
TEST_F(SessionsTest, ExpectedCashCountsEveryCashEventOfItsSessionOnly) {
  const auto a = openSession(ctxFor(manager), 20000)["id"].get<std::string>();

  // Cash kept is tendered minus change, as sale posting stores it.
  const auto saleA = insertSale(a, 15000, 500, {{"cash", 10000}, {"card", 3000}, {"credit", 2000}});
  // A transfer counts as a sale and in the gross total but leaves the drawer's cash unchanged.
  insertSale(a, 4000, 0, {{"transfer", 4000}});
  insertSale(a, 2550, 0, {{"cash", 2550}});
  // The empty session id keeps this sale out of the count of 3 and out of the gross total.
  insertSale("", 9000, 0, {{"cod", 9000}}, "online");
  insertReturn(saleA, a, 1200, "cash");
  insertReturn(saleA, a, 800, "credit");

  const auto customer = saveCustomer(ctxFor(cashier), {.name = "زبون", .phone = "", .note = std::nullopt});
  giveCredit(customer, 10000);
  recordCustomerPayment(ctxFor(cashier), {customer, 3000, "cash", std::nullopt, a});
  recordCustomerPayment(ctxFor(cashier), {customer, 1000, "card", std::nullopt, a});
  // This cash payment names no session, so its 500 is missing from the 3000 expected below.
  recordCustomerPayment(ctxFor(cashier), {customer, 500, "cash", std::nullopt, std::nullopt});

  // Settlements are signed: 7000 - 1500 gives the 5500 of onlineCash, and the 9999 by transfer is
  // left out.
  insertSettlement(a, 7000, "cash");
  insertSettlement(a, -1500, "cash");
  insertSettlement(a, 9999, "transfer");

  // Moves and expenses are given no session id here, yet they count in the session that is open
  // when they are recorded.
  recordCashMove(ctxFor(manager), {.kind = "in", .amount = 5000, .reason = "فكة"});
  recordCashMove(ctxFor(manager), {.kind = "out", .amount = 6000, .reason = "إيداع"});
  // The cash rent is undone by the reversal below and the other expense is by card, so
  // cashExpenses ends at 0.
  const auto rent = recordExpense(ctxFor(manager), {.category = "كراء", .amount = 4000, .method = "cash"});
  recordExpense(ctxFor(manager), {.category = "نقل", .amount = 700, .method = "card"});
  // The correction gives the rent back: expected cash rises by the corrected amount.
  reverseCashEntry(ctxFor(manager), "expense", rent, "خطأ");

  const auto s = sessionSummary(ctxFor(manager), a);
  EXPECT_EQ(s.salesCount, 3);
  // The 500 discount is reported separately and not taken off here; the first sale's payments
  // already add up to 15000.
  EXPECT_EQ(s.grossSales, 15000 + 4000 + 2550);
  EXPECT_EQ(s.discounts, 500);
  // 10000 + 2550; the card and credit parts of the first sale go to their own totals.
  EXPECT_EQ(s.byMethod.cash, 12550);
  EXPECT_EQ(s.byMethod.card, 3000);
  EXPECT_EQ(s.byMethod.transfer, 4000);
  EXPECT_EQ(s.byMethod.credit, 2000);
  EXPECT_EQ(s.returnsCount, 2);
  // Both returns count as refunds, 1200 + 800, while only the 1200 paid in cash lowers the drawer.
  EXPECT_EQ(s.refunds, 2000);
  EXPECT_EQ(s.cashRefunds, 1200);
  EXPECT_EQ(s.customerPaymentsCash, 3000);
  EXPECT_EQ(s.onlineCash, 5500);
  EXPECT_EQ(s.cashIn, 5000);
  EXPECT_EQ(s.cashOut, 6000);
  EXPECT_EQ(s.cashExpenses, 0);
  // Comes to 38850; the final zero stands for the reversed rent.
  EXPECT_EQ(s.expectedCash, 20000 + 12550 - 1200 + 3000 + 5500 + 5000 - 6000 - 0);
  // These stay empty until the session is closed, so a reader can tell an uncounted session from
  // one counted at zero.
  EXPECT_FALSE(s.closedAt);
  EXPECT_FALSE(s.countedCash);
  EXPECT_FALSE(s.difference);

  // Counting exactly the expected amount gives a difference of zero, and closing lets session B
  // open.
  const auto report = closeSession(ctxFor(manager), s.expectedCash);
  EXPECT_EQ(report.difference, 0);

  // A cash refund in session B for a sale of session A lowers B's drawer, not A's.
  const auto b = openSession(ctxFor(cashier), 1000)["id"].get<std::string>();
  insertReturn(saleA, b, 900, "cash");
  EXPECT_EQ(sessionSummary(ctxFor(manager), a).expectedCash, s.expectedCash);
  const auto sb = sessionSummary(ctxFor(manager), b);
  EXPECT_EQ(sb.salesCount, 0);
  EXPECT_EQ(sb.returnsCount, 1);
  // 1000 - 900: the refund follows the session it was paid from, even though B has no sale.
  EXPECT_EQ(sb.expectedCash, 100);

  // A large payout over a small float leaves a negative expected cash, kept as computed.
  recordCashMove(ctxFor(manager), {.kind = "out", .amount = 5000, .reason = "سحب"});
  // 100 - 5000, not clamped to zero.
  EXPECT_EQ(sessionSummary(ctxFor(manager), b).expectedCash, -4900);

  EXPECT_EQ(refusal([&] { sessionSummary(ctxFor(manager), "nope"); }).what(), std::string("الصندوق غير موجود."));
  EXPECT_TRUE(store::verifyJournal(*db).ok);
}

TEST_F(SessionsTest, ClosingStoresTheCountAndTheReportAndJournalsIt) {
  // A valid amount is not enough: with no session open there is nothing to close.
  EXPECT_EQ(refusal([&] { closeSession(ctxFor(manager), 0); }).what(), std::string("لا يوجد صندوق مفتوح."));
  const auto id = openSession(ctxFor(manager), 30000)["id"].get<std::string>();
  insertSale(id, 4500, 0, {{"cash", 4500}});
  // A refused count must leave the session open, since the valid closing below relies on it.
  for (const nlohmann::json& bad : {nlohmann::json(-1), nlohmann::json(0.5), nlohmann::json("0")}) {
    EXPECT_EQ(refusal([&] { closeSession(ctxFor(manager), bad); }).what(), std::string("المبلغ المعدود غير صالح."));
  }

  // Counting nothing is a count: the whole expected cash is missing.
  const auto report = closeSession(ctxFor(manager), 0, "الدرج فارغ");
  // 30000 + 4500. The difference is counted minus expected, so a shortage is negative: 0 - 34500.
  EXPECT_EQ(report.expectedCash, 34500);
  EXPECT_EQ(report.countedCash, 0);
  EXPECT_EQ(report.difference, -34500);
  ASSERT_TRUE(report.closedAt);

  const auto row = *db->get("SELECT * FROM sessions WHERE id = ?", store::Params::array({id}));
  EXPECT_EQ(row["closed_at"], *report.closedAt);
  EXPECT_EQ(row["closed_by"], manager.id);
  EXPECT_EQ(row["expected_cash"], 34500);
  EXPECT_EQ(row["counted_cash"], 0);
  EXPECT_EQ(row["difference"], -34500);
  EXPECT_EQ(row["note"], "الدرج فارغ");
  // The column holds the report as text; parsing it first makes the comparison independent of
  // spacing and key order.
  EXPECT_EQ(nlohmann::json::parse(row["report"].get<std::string>()), toJson(report));

  const auto closing = journal().back();
  EXPECT_EQ(closing["type"], "session_close");
  EXPECT_EQ(closing["ref_id"], id);
  // The digest covers the whole report, so the journal entry is tied to the same figures as the
  // row.
  EXPECT_EQ(closing["digest"], digestOf(toJson(report)));

  // Read back later, a closed session keeps its count and difference.
  const auto later = sessionSummary(ctxFor(owner), id);
  EXPECT_EQ(later.closedAt, report.closedAt);
  EXPECT_EQ(later.difference, -34500);
  // A closed session cannot be closed again, which protects the stored count from being
  // overwritten.
  EXPECT_EQ(refusal([&] { closeSession(ctxFor(manager), 0); }).what(), std::string("لا يوجد صندوق مفتوح."));
}

// Goes through the pairs of opener and closer: another cashier is refused, while the opener, a
// manager and the owner succeed.
TEST_F(SessionsTest, ACashierClosesOnlyASessionHeOpened) {
  const auto other = addUser("كاشير آخر", "cashier");
  openSession(ctxFor(other), 0);
  EXPECT_EQ(refusal([&] { closeSession(ctxFor(cashier), 0); }).what(), std::string("يغلق الصندوق من فتحه أو المسؤول."));
  // The refusal left the session open, so its opener has to close it before the next one can
  // start.
  closeSession(ctxFor(other), 0);

  openSession(ctxFor(cashier), 0);
  closeSession(ctxFor(cashier), 0);

  openSession(ctxFor(cashier), 0);
  closeSession(ctxFor(manager), 0);
  openSession(ctxFor(manager), 0);
  closeSession(ctxFor(owner), 0);
  EXPECT_EQ(db->value("SELECT COUNT(*) FROM sessions WHERE closed_at IS NULL"), 0);
}

TEST_F(SessionsTest, ListingIsNewestFirstWithinItsLimitAndCarriesTheReport) {
  // Sessions 1 to 3 get floats of 0, 100 and 200 and are closed with a count of 0; the fourth
  // stays open and so has no report.
  for (int i = 0; i < 3; ++i) {
    openSession(ctxFor(cashier), i * 100);
    closeSession(ctxFor(cashier), 0);
  }
  openSession(ctxFor(manager), 0);

  const auto rows = listSessions(ctxFor(owner));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0]["number"], 4);
  EXPECT_EQ(rows[0]["user_name"], "المسير");
  EXPECT_TRUE(rows[0]["report"].is_null());
  EXPECT_EQ(rows[3]["number"], 1);
  // Row 1 is session 3, opened with 2 * 100 and no sales, so its expected cash equals its float.
  EXPECT_EQ(rows[1]["report"]["expectedCash"], 200);
  EXPECT_EQ(rows[1]["report"]["number"], 3);

  EXPECT_EQ(listSessions(ctxFor(owner), 2).size(), 2u);
  // Limits below one are raised to one instead of returning nothing or everything.
  EXPECT_EQ(listSessions(ctxFor(owner), 0).size(), 1u);
  EXPECT_EQ(listSessions(ctxFor(owner), -5).size(), 1u);
}

}  // namespace
}  // namespace qasirola::accounts
