/*
 * Follows one till session from opening to closing and checks what each role is shown. The cashier
 * gets a reduced summary without expected cash or takings, before and after counting, while a
 * manager gets the full one.
 */
#include "accounts/session_view.h"

#include <gtest/gtest.h>

#include "accounts/sessions.h"
#include "accounts_fixture.h"

namespace qasirola::accounts {
namespace {

using testing::AccountsTest;
using testing::refusal;

using SessionViewTest = AccountsTest;

TEST_F(SessionViewTest, ACashierCountsBlind) {
  // With no session open the result is an empty optional, so it must be checked before it is
  // dereferenced.
  EXPECT_FALSE(viewSessionSummary(ctxFor(cashier), std::nullopt));
  const auto first = openSession(ctxFor(cashier), 5000)["id"].get<std::string>();
  insertSale(first, 2000, 0, {{"cash", 2000}});

  const auto blind = *viewSessionSummary(ctxFor(cashier), std::nullopt);
  // The opening time is copied from the result itself; comparing the whole object proves that no
  // further key slips through.
  EXPECT_EQ(blind, (nlohmann::json{{"blind", true},
                                   {"sessionId", first},
                                   {"number", 1},
                                   {"openedAt", blind["openedAt"]},
                                   {"closedAt", nullptr},
                                   {"salesCount", 1},
                                   {"countedCash", nullptr}}));
  // An approver at the till does not open the figures to the cashier.
  EXPECT_FALSE(viewSessionSummary(ctxFor(cashier, manager), first)->contains("expectedCash"));

  const auto closed = closeSession(ctxFor(cashier), 6500);
  const auto report = summaryForViewer(cashier, closed);
  for (const char* hidden : {"expectedCash", "difference", "byMethod", "grossSales", "cashIn", "openingCash"}) {
    EXPECT_FALSE(report.contains(hidden)) << hidden;
  }
  EXPECT_EQ(report["countedCash"], 6500);
  EXPECT_EQ(summaryForViewer(manager, closed), toJson(closed));

  // Past sessions stay hidden from him; managers see them whole.
  openSession(ctxFor(cashier), 0);
  EXPECT_EQ(refusal([&] { viewSessionSummary(ctxFor(cashier), first); }).code(), "forbidden");
  const auto past = *viewSessionSummary(ctxFor(manager), first);
  // The opening 5000 plus 2000 of cash sales makes 7000, and the counted 6500 falls 500 short.
  EXPECT_EQ(past["expectedCash"], 7000);
  EXPECT_EQ(past["difference"], -500);
  // Without an id the owner gets the open session, although the cashier opened it.
  EXPECT_EQ((*viewSessionSummary(ctxFor(owner), std::nullopt))["number"], 2);
}

}  // namespace
}  // namespace qasirola::accounts
