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

TEST_F(ApprovalTest, RefusedApproversNeitherCountNorClearTheCounter) {
  recordPinFailure(*db, kNow);
  recordPinFailure(*db, kNow);

  const auto byCashier = submitApprovalPin(*db, "refund", "3333", kNow);
  EXPECT_FALSE(byCashier.approver);
  EXPECT_EQ(byCashier.error, kNotAllowed);
  // The manager may approve a refund, but users are the owner's alone.
  const auto ownerOnly = submitApprovalPin(*db, "users", "2222", kNow);
  EXPECT_FALSE(ownerOnly.approver);
  EXPECT_EQ(ownerOnly.error, kNotAllowed);
  EXPECT_EQ(store::getSyncState(*db, "pin_failures"), "2");

  const auto approved = submitApprovalPin(*db, "refund", "2222", kNow);
  ASSERT_TRUE(approved.approver);
  EXPECT_EQ(approved.approver->id, manager().id);
  EXPECT_EQ(approved.error, "");
  EXPECT_EQ(store::getSyncState(*db, "pin_failures"), std::nullopt);

  EXPECT_EQ(submitApprovalPin(*db, "refund", "9999", kNow).error, "رقم سري غير صحيح");
  EXPECT_EQ(store::getSyncState(*db, "pin_failures"), "1");
}

TEST_F(ApprovalTest, WrongPinsAtTheLockScreenAndInTheDialogShareOneLock) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(attemptSignIn(*db, "12", kNow).error, "رقم سري غير صحيح");
  EXPECT_EQ(submitApprovalPin(*db, "refund", "12", kNow).error, "رقم سري غير صحيح");
  EXPECT_EQ(submitApprovalPin(*db, "refund", "12", kNow).error, "محاولات كثيرة، انتظر 30 ثانية");

  const auto locked = submitApprovalPin(*db, "refund", "2222", kNow + 10'000);
  EXPECT_FALSE(locked.approver);
  EXPECT_EQ(locked.error, "محاولات كثيرة، انتظر 20 ثانية");
  EXPECT_EQ(attemptSignIn(*db, "1111", kNow + 10'000).error, "محاولات كثيرة، انتظر 20 ثانية");
}

TEST_F(ApprovalTest, JournalNamesTheApproverInThePayloadAndTheActorAsUser) {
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

TEST(ApprovalLabels, KnownPermissionsHaveLabelsOthersShowTheirName) {
  EXPECT_EQ(approvalPermissionLabel("cash_moves"), "إدخال / إخراج نقود");
  EXPECT_EQ(approvalPermissionLabel("stock"), "stock");
}

}  // namespace
}  // namespace qasirola::access
