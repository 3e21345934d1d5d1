/*
 * Checks how a second user's PIN approves an action and how that shares the failure counter and
 * lock with sign-in. Each test passes the time in, so a lock runs out by adding milliseconds to
 * kNow instead of waiting. The counter is read back from the sync state, which shows whether an
 * attempt was counted, ignored or cleared. The journal test then checks who is recorded for an
 * approved action.
 */
#include <gtest/gtest.h>

#include "access/approval.h"
#include "access/lockout.h"
#include "access/pin_entry.h"
#include "shop_fixture.h"
#include "store/sync_state.h"

namespace qasirola::access {
namespace {

using testing::ShopTest;

constexpr std::int64_t kNow = 1'770'000'000'000;
constexpr const char* kNotAllowed = "هذا الحساب لا يملك صلاحية الموافقة.";

using ApprovalTest = ShopTest;

TEST_F(ApprovalTest, PinsOfUsersWhoMayNotApproveCountAsWrongPins) {
  recordPinFailure(*db, kNow);
  recordPinFailure(*db, kNow);

  // A cashier's PIN, a manager's for what only an owner approves, the signed-in manager's own.
  const auto byCashier = submitApprovalPin(*db, "refund", cashier().id, "3333", kNow);
  EXPECT_FALSE(byCashier.approver);
  EXPECT_EQ(byCashier.error, kNotAllowed);
  const auto ownerOnly = submitApprovalPin(*db, "users", cashier().id, "2222", kNow);
  EXPECT_FALSE(ownerOnly.approver);
  EXPECT_EQ(ownerOnly.error, kNotAllowed);
  EXPECT_EQ(store::getSyncState(*db, "pin_failures"), "4");
  // This is the fifth failure after two recorded and two refused above, so it starts the lock, and
  // the wait message takes the place of kNotAllowed.
  const auto ownPin = submitApprovalPin(*db, "refund", manager().id, "2222", kNow);
  EXPECT_FALSE(ownPin.approver);
  EXPECT_EQ(ownPin.error, "محاولات كثيرة، انتظر 30 ثانية");

  // The lock ends exactly at 30,000 ms: an attempt at that instant is accepted, and its success
  // removes the counter, so the next wrong PIN counts as 1.
  const auto approved = submitApprovalPin(*db, "refund", cashier().id, "2222", kNow + 30'000);
  ASSERT_TRUE(approved.approver);
  EXPECT_EQ(approved.approver->id, manager().id);
  EXPECT_EQ(approved.error, "");
  EXPECT_EQ(store::getSyncState(*db, "pin_failures"), std::nullopt);

  EXPECT_EQ(submitApprovalPin(*db, "refund", cashier().id, "9999", kNow).error, "رقم سري غير صحيح");
  EXPECT_EQ(store::getSyncState(*db, "pin_failures"), "1");
}

TEST_F(ApprovalTest, AMatchIsRefusedWhenALockStartedWhileItWasCompared) {
  // Five failures lock until kNow + 30,000. At kNow + 1 the remaining 29,999 ms are rounded up to
  // 30 seconds in the message.
  for (int i = 0; i < 5; ++i) recordPinFailure(*db, kNow);
  EXPECT_EQ(finishApproval(*db, "refund", cashier().id, manager(), kNow + 1).error, "محاولات كثيرة، انتظر 30 ثانية");
  EXPECT_EQ(finishSignIn(*db, owner(), kNow + 1).error, "محاولات كثيرة، انتظر 30 ثانية");
  // Neither counted nor cleared.
  EXPECT_EQ(store::getSyncState(*db, "pin_failures"), "5");
  EXPECT_TRUE(finishSignIn(*db, owner(), kNow + 30'000).actor);
}

TEST_F(ApprovalTest, WrongPinsAtTheLockScreenAndInTheDialogShareOneLock) {
  // "12" is too short to be a PIN yet still counts. Three failures here and one in the dialog make
  // four, so the next one locks both places.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(attemptSignIn(*db, "12", kNow).error, "رقم سري غير صحيح");
  EXPECT_EQ(submitApprovalPin(*db, "refund", cashier().id, "12", kNow).error, "رقم سري غير صحيح");
  EXPECT_EQ(submitApprovalPin(*db, "refund", cashier().id, "12", kNow).error, "محاولات كثيرة، انتظر 30 ثانية");

  // The PIN is right, but 10 of the 30 seconds have passed, so both entry points refuse it and
  // report the 20 that remain.
  const auto locked = submitApprovalPin(*db, "refund", cashier().id, "2222", kNow + 10'000);
  EXPECT_FALSE(locked.approver);
  EXPECT_EQ(locked.error, "محاولات كثيرة، انتظر 20 ثانية");
  EXPECT_EQ(attemptSignIn(*db, "1111", kNow + 10'000).error, "محاولات كثيرة، انتظر 20 ثانية");
}

TEST_F(ApprovalTest, JournalNamesTheApproverInThePayloadAndTheActorAsUser) {
  // Without an approver in the context nothing is journaled, so actions a user may do alone leave
  // no approval row.
  journalApproval(ctxFor(cashier()), "refund", "إرجاع من الفاتورة #12");
  EXPECT_TRUE(journal().empty());

  journalApproval(ctxFor(cashier(), manager()), "refund", "إرجاع من الفاتورة #12");
  const auto rows = journal();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["type"], "approval");
  EXPECT_TRUE(rows[0]["ref_id"].is_null());
  EXPECT_EQ(rows[0]["user_id"], cashier().id);
  EXPECT_EQ(rows[0]["digest"], digestOf({{"permission", "refund"},
                                          {"reason", "إرجاع من الفاتورة #12"},
                                          {"approver", manager().id},
                                          {"approverName", manager().name},
                                          {"actor", cashier().id}}));
}

// A permission without a label falls back to its own name, so the text is not empty.
TEST(ApprovalLabels, KnownPermissionsHaveLabelsOthersShowTheirName) {
  EXPECT_EQ(approvalPermissionLabel("cash_moves"), "إدخال / إخراج نقود");
  EXPECT_EQ(approvalPermissionLabel("stock"), "stock");
}

}  // namespace
}  // namespace qasirola::access
