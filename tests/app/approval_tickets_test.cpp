#include <gtest/gtest.h>

#include "app/approval_tickets.h"

namespace qasirola::app {
namespace {

using namespace std::chrono_literals;

TEST(ApprovalTickets, FitOnlyTheirUserPermissionAndTimeAndServeOnce) {
  ApprovalTickets tickets;
  const auto t0 = ApprovalTickets::Clock::now();
  const ApprovalGrant grant{{"m1", "Manager", "manager"}, "إرجاع من الفاتورة #12"};

  struct Case {
    const char* what;
    std::string user;
    std::string perm;
    ApprovalTickets::Clock::duration after;
    bool fits;
  };
  const Case cases[] = {
      {"same user and permission", "u1", "refund", 59s, true},
      {"another user", "u2", "refund", 1s, false},
      {"another permission", "u1", "discount", 1s, false},
      {"after a minute", "u1", "refund", 60s, false},
  };
  for (const auto& c : cases) {
    const auto ticket = tickets.issue("u1", "refund", grant, t0);
    const auto redeemed = tickets.redeem(ticket, c.user, c.perm, t0 + c.after);
    EXPECT_EQ(redeemed.has_value(), c.fits) << c.what;
    if (redeemed) {
      EXPECT_EQ(redeemed->approver.id, "m1");
      EXPECT_EQ(redeemed->reason, grant.reason);
    }
    // Used up either way.
    EXPECT_FALSE(tickets.redeem(ticket, "u1", "refund", t0).has_value()) << c.what;
  }
  EXPECT_FALSE(tickets.redeem("not-a-ticket", "u1", "refund", t0).has_value());

  const auto a = tickets.issue("u1", "refund", grant, t0);
  const auto b = tickets.issue("u1", "refund", grant, t0);
  EXPECT_NE(a, b);
  tickets.clear();
  EXPECT_FALSE(tickets.redeem(a, "u1", "refund", t0).has_value());
}

}  // namespace
}  // namespace qasirola::app
