/*
 * Checks who may perform an action, alone or with an approver, and which screens a role may open.
 * The first test runs one table through can and, for refused cases, also through
 * requirePermission, so the two must agree on refusals. The screen test needs no database and
 * builds its actors by hand.
 */
#include <gtest/gtest.h>

#include "access/permissions.h"
#include "shop_fixture.h"

namespace qasirola::access {
namespace {

using testing::refusal;
using testing::ShopTest;

using PermissionsTest = ShopTest;

TEST_F(PermissionsTest, AnApproverCountsOnlyWhenNotACashierAndHoldingThePermission) {
  struct Case {
    store::Actor actor;
    std::optional<store::Actor> approver;
    const char* perm;
    bool allowed;
  };
  // The approver's own role must hold the permission: a manager can lend "refund" to a cashier but
  // not "users", which takes an owner. An unknown role such as "admin" holds not even "sell".
  const Case cases[] = {
      {cashier(), std::nullopt, "refund", false},
      {cashier(), manager(), "refund", true},
      {cashier(), manager(), "users", false},
      {cashier(), owner(), "users", true},
      {cashier(), cashier(), "refund", false},
      // A cashier approver never counts, even for a permission cashiers hold.
      {store::Actor{"x", "x", "stranger"}, cashier(), "sell", false},
      {manager(), std::nullopt, "refund", true},
      {manager(), std::nullopt, "backup", false},
      {store::Actor{"x", "x", "admin"}, std::nullopt, "sell", false},
  };
  for (const auto& c : cases) {
    const auto ctx = ctxFor(c.actor, c.approver);
    EXPECT_EQ(can(ctx, c.perm), c.allowed) << c.actor.role << " / " << (c.approver ? c.approver->role : "-") << " / "
                                           << c.perm;
    if (!c.allowed) {
      const auto e = refusal([&] { requirePermission(ctx, c.perm); });
      EXPECT_STREQ(e.what(), "ليست لديك صلاحية لهذه العملية.");
      EXPECT_EQ(e.code(), "forbidden");
    }
  }
}

TEST(Screens, OpenOnlyToASignedInActorHoldingTheScreensPermission) {
  const store::Actor cashier{"c", "c", "cashier"};
  const store::Actor manager{"m", "m", "manager"};
  EXPECT_TRUE(canOpenScreen(cashier, "pos"));
  EXPECT_TRUE(canOpenScreen(cashier, "customers"));
  EXPECT_FALSE(canOpenScreen(cashier, "online"));
  EXPECT_TRUE(canOpenScreen(manager, "online"));
  EXPECT_FALSE(canOpenScreen(manager, "settings"));
  // An unknown screen name is refused rather than opened by default, and so is a known screen when
  // nobody is signed in.
  EXPECT_FALSE(canOpenScreen(manager, "no-such-screen"));
  EXPECT_FALSE(canOpenScreen(std::nullopt, "pos"));
}

}  // namespace
}  // namespace qasirola::access
