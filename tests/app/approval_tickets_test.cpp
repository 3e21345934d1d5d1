/*
 * Checks that an approval ticket is redeemed once, by the user it was issued to, for an identical
 * scope and within its time. Time is passed in as a parameter, so expiry is tested without
 * waiting.
 */
#include <gtest/gtest.h>

#include "app/approval_tickets.h"

namespace qasirola::app {
namespace {

using namespace std::chrono_literals;

TEST(ApprovalTickets, FitOnlyTheirUserOperationAndTimeAndServeOnce) {
  ApprovalTickets tickets;
  const auto t0 = ApprovalTickets::Clock::now();
  const ApprovalScope scope{"postReturn", "refund", "إرجاع من الفاتورة #12", "digest-a"};
  const ApprovalGrant grant{{"m1", "Manager", "manager"}, scope};
  // Copies the scope and alters one field, so a failing case points at the single field that was
  // not compared.
  const auto with = [&](auto change) {
    ApprovalScope changed = scope;
    change(changed);
    return changed;
  };

  struct Case {
    const char* what;
    std::string user;
    ApprovalScope scope;
    ApprovalTickets::Clock::duration after;
    bool fits;
  };
  // The two time cases pin the limit: 59 seconds still fits and exactly 60 does not.
  const Case cases[] = {
      {"the same user and call", "u1", scope, 59s, true},
      {"another user", "u2", scope, 1s, false},
      {"another command", "u1", with([](auto& s) { s.cmd = "recordCashMove"; }), 1s, false},
      {"another permission", "u1", with([](auto& s) { s.perm = "discount"; }), 1s, false},
      {"another reason", "u1", with([](auto& s) { s.reason = "إرجاع من الفاتورة #13"; }), 1s, false},
      {"other arguments", "u1", with([](auto& s) { s.argsDigest = "digest-b"; }), 1s, false},
      {"after a minute", "u1", scope, 60s, false},
  };
  for (const auto& c : cases) {
    // A fresh ticket for each case, because any attempt uses it up, including one that does not
    // fit.
    const auto ticket = tickets.issue("u1", grant, t0);
    const auto redeemed = tickets.redeem(ticket, c.user, c.scope, t0 + c.after);
    EXPECT_EQ(redeemed.has_value(), c.fits) << c.what;
    if (redeemed) {
      EXPECT_EQ(redeemed->approver.id, "m1");
      EXPECT_EQ(redeemed->scope, scope);
    }
    // Used up either way.
    EXPECT_FALSE(tickets.redeem(ticket, "u1", scope, t0).has_value()) << c.what;
  }
  EXPECT_FALSE(tickets.redeem("not-a-ticket", "u1", scope, t0).has_value());

  const auto a = tickets.issue("u1", grant, t0);
  const auto b = tickets.issue("u1", grant, t0);
  // Identical grants issued at the same instant still get distinct tickets.
  EXPECT_NE(a, b);
  // Clearing drops unspent tickets that would otherwise still be within their time.
  tickets.clear();
  EXPECT_FALSE(tickets.redeem(a, "u1", scope, t0).has_value());
}

}  // namespace
}  // namespace qasirola::app
