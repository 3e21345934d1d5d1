/*
 * Exercises the rules on users: who may add them, suspend them or change a PIN, which PINs count
 * as taken, and what the journal keeps of it. A PIN belongs to one active user at a time; a
 * suspended user's PIN can be given away, and he then needs a new one before he can return. Most
 * tests act through a context that names the actor, then look the PIN up again with findUserByPin
 * or read the journal to see who ended up with what.
 */
#include <gtest/gtest.h>

#include "access/users.h"
#include "shop_fixture.h"
#include "store/pos_error.h"
#include "store/sync_state.h"

namespace qasirola::access {
namespace {

using testing::refusal;
using testing::ShopTest;

using UsersTest = ShopTest;

// Milliseconds. PIN changes take the time as an argument, so the tests move past a lock by adding
// to this value instead of waiting.
constexpr std::int64_t kNow = 1'770'000'000'000;

TEST_F(UsersTest, CreatingRefusesThePinOfAnActiveUserButNotOfASuspendedOne) {
  const auto taken = refusal([&] { createUser(*db, {"جديد", "cashier", "2222"}); });
  EXPECT_STREQ(taken.what(), "هذا الرقم السري مستعمل من مستخدم آخر.");

  // Suspends the manager by plain SQL, so only the active flag changes before his PIN is tried
  // again.
  db->run("UPDATE users SET active = 0 WHERE id = ?", store::Value::array({manager().id}));
  // The name is trimmed on both sides, and the no-break space U+00A0 counts as blank along with
  // ordinary spaces.
  const UserRecord created = createUser(*db, {"  جديد \u00a0", "cashier", "2222"});
  EXPECT_EQ(created.name, "جديد");
  EXPECT_TRUE(created.active);
  EXPECT_EQ(findUserByPin(*db, "2222")->id, created.id);
}

TEST_F(UsersTest, ASuspendedUserWhosePinWasGivenToAnotherIsReactivatedOnlyWithANewPin) {
  const auto ownerCtx = ctxFor(owner());
  setUserActive(ownerCtx, cashier().id, false);
  setUserActive(ownerCtx, manager().id, false);
  // Giving 3333 to the newcomer displaces the suspended cashier, who still has it as his own. That
  // is why his reactivation is refused below until his PIN changes.
  const UserRecord newcomer = addUser(ownerCtx, {"جديدة", "cashier", "3333"});
  // The manager's own PIN given back to him while suspended is his again, not displaced.
  changeUserPin(ownerCtx, manager().id, "2222", kNow);

  EXPECT_STREQ(refusal([&] { setUserActive(ownerCtx, cashier().id, true); }).what(),
               "لا يمكن تفعيل هذا المستخدم: رقمه السري صار لمستخدم آخر. غيّر رقمه السري ثم فعّله.");
  setUserActive(ownerCtx, manager().id, true);
  EXPECT_EQ(findUserByPin(*db, "2222")->id, manager().id);

  // The change is accepted while the cashier is still suspended, and it has to come first:
  // reactivating him with 3333 would leave two active users with one PIN.
  changeUserPin(ownerCtx, cashier().id, "5555", kNow);
  setUserActive(ownerCtx, cashier().id, true);
  EXPECT_EQ(findUserByPin(*db, "3333")->id, newcomer.id);
  EXPECT_EQ(findUserByPin(*db, "5555")->id, cashier().id);

  // A PIN change by an active user displaces a suspended holder the same way.
  setUserActive(ownerCtx, cashier().id, false);
  changeUserPin(ctxFor(manager()), manager().id, "5555", kNow);
  EXPECT_STREQ(refusal([&] { setUserActive(ownerCtx, cashier().id, true); }).what(), PIN_TAKEN_WHILE_SUSPENDED);
}

// Covers the gap between prepareUser, which compares the PIN with lists read beforehand, and
// addPreparedUser, which writes the user. The cashier is suspended when the lists are read and
// active again when the write comes, so the write has to notice that 3333 is in use once more.
TEST_F(UsersTest, AUserReactivatedWhileHisPinWasComparedKeepsIt) {
  const auto ownerCtx = ctxFor(owner());
  setUserActive(ownerCtx, cashier().id, false);
  const auto prepared = prepareUser({"جديدة", "cashier", "3333"}, activePinRecords(*db), suspendedPinRecords(*db));
  setUserActive(ownerCtx, cashier().id, true);
  EXPECT_STREQ(refusal([&] { addPreparedUser(ownerCtx, prepared); }).what(), PIN_IN_USE);
  // Still the three users of the fixture: the refused newcomer left no row.
  EXPECT_EQ(db->value("SELECT COUNT(*) FROM users"), 3);
  EXPECT_EQ(findUserByPin(*db, "3333")->id, cashier().id);
}

TEST_F(UsersTest, CreatingChecksTheNameBeforeThePin) {
  // Both the name and the PIN are wrong here, so the message shows which one is looked at first.
  EXPECT_STREQ(refusal([&] { createUser(*db, {" \t ", "cashier", "12"}); }).what(), "اسم المستخدم مطلوب.");
  EXPECT_STREQ(refusal([&] { createUser(*db, {"اسم", "cashier", "12"}); }).what(),
               "الرقم السري يجب أن يكون من 4 إلى 8 أرقام.");
}

TEST_F(UsersTest, TheLastActiveOwnerCannotBeSuspended) {
  // With a second active owner, the refusal just below can only come from the rule against
  // suspending oneself, not from the one about the last owner.
  const auto second = insertUnhashed("مالك ثان", "owner");
  const auto ownerCtx = ctxFor(owner());

  const auto self = refusal([&] { setUserActive(ownerCtx, owner().id, false); });
  EXPECT_STREQ(self.what(), "لا يمكنك إيقاف حسابك.");

  setUserActive(ownerCtx, second.id, false);
  // The second owner is suspended by now, but a context built by hand still lets him act. As he is
  // not the target, the call gets past the rule on one's own account and reaches the last owner
  // rule.
  const auto secondCtx = ctxFor({second.id, second.name, "owner"});
  EXPECT_STREQ(refusal([&] { setUserActive(secondCtx, owner().id, false); }).what(),
               "يجب أن يبقى مالك واحد نشط على الأقل.");
  EXPECT_EQ(db->value("SELECT active FROM users WHERE id = ?", store::Value::array({owner().id})), 1);

  setUserActive(ownerCtx, second.id, true);
  EXPECT_STREQ(refusal([&] { setUserActive(ownerCtx, "no-such-user", false); }).what(), "المستخدم غير موجود.");

  const auto rows = journal();
  // One entry for the suspension and one for the reactivation of the second owner; the three
  // refused calls left none.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["type"], "user_active");
  EXPECT_EQ(rows[0]["ref_id"], second.id);
  EXPECT_EQ(rows[0]["digest"], digestOf({{"active", false}}));
  EXPECT_EQ(rows[1]["digest"], digestOf({{"active", true}}));
}

TEST_F(UsersTest, OnlyOwnersAddUsersAndTheAdditionIsJournalled) {
  const auto forbidden = refusal([&] { addUser(ctxFor(manager()), {"جديد", "cashier", "4444"}); });
  EXPECT_STREQ(forbidden.what(), "ليست لديك صلاحية لهذه العملية.");
  EXPECT_EQ(forbidden.code(), "forbidden");

  const UserRecord added = addUser(ctxFor(owner()), {"جديد", "manager", "44445555"});
  const auto rows = journal();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["type"], "user_create");
  EXPECT_EQ(rows[0]["ref_id"], added.id);
  EXPECT_EQ(rows[0]["user_id"], owner().id);
  EXPECT_EQ(rows[0]["digest"], digestOf({{"role", "manager"}}));
}

TEST_F(UsersTest, AManagerChangesHisOwnPinButNotAnotherUsers) {
  const auto forbidden = refusal([&] { changeUserPin(ctxFor(manager()), cashier().id, "5555", kNow); });
  EXPECT_EQ(forbidden.code(), "forbidden");

  changeUserPin(ctxFor(manager()), manager().id, "5555", kNow);
  EXPECT_EQ(findUserByPin(*db, "5555")->id, manager().id);
  const auto rows = journal();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["type"], "user_pin");
  EXPECT_EQ(rows[0]["ref_id"], manager().id);
  // The payload is an empty object, so the entry tells whose PIN changed but nothing about the
  // PIN.
  EXPECT_EQ(rows[0]["digest"], digestOf(nlohmann::json::object()));

  EXPECT_STREQ(refusal([&] { changeUserPin(ctxFor(owner()), "no-such-user", "5555", kNow); }).what(),
               "المستخدم غير موجود.");
  EXPECT_EQ(journal().size(), 1u);
}

TEST_F(UsersTest, APinAnotherActiveUserHoldsIsRefusedAndCountsAsAWrongPin) {
  // Every way of setting a PIN; a user may keep his own, and a suspended user's is free.
  EXPECT_STREQ(refusal([&] { setUserPin(*db, cashier().id, "1111"); }).what(), PIN_IN_USE);
  // Setting the PIN he already has must pass, so the comparison has to leave out the user himself.
  setUserPin(*db, cashier().id, "3333");
  EXPECT_STREQ(refusal([&] { changeUserPin(ctxFor(owner()), manager().id, "3333", kNow); }).what(), PIN_IN_USE);

  // A cashier trying PINs through her own: each one in use is a wrong PIN, so the fifth locks PIN
  // entry, and the owner's PIN is then refused without being compared.
  const auto cashierCtx = ctxFor(cashier());
  EXPECT_STREQ(refusal([&] { changeUserPin(cashierCtx, cashier().id, "2222", kNow); }).what(), PIN_IN_USE);
  // The owner's refused change above was the first failure and this is the second: the count is
  // shared by the actors, not kept for each of them.
  EXPECT_EQ(store::getSyncState(*db, "pin_failures"), "2");
  for (int i = 0; i < 3; ++i) refusal([&] { changeUserPin(cashierCtx, cashier().id, "2222", kNow); });
  // Three more failures make five, which locks entry for 30 seconds from kNow. One second later 29
  // are left, and both the owner's 1111 and the unused 7777 get the same answer, so it tells
  // nothing about which PINs exist.
  EXPECT_STREQ(refusal([&] { changeUserPin(cashierCtx, cashier().id, "1111", kNow + 1000); }).what(),
               "محاولات كثيرة، انتظر 29 ثانية");
  EXPECT_STREQ(refusal([&] { changeUserPin(cashierCtx, cashier().id, "7777", kNow + 1000); }).what(),
               "محاولات كثيرة، انتظر 29 ثانية");
  EXPECT_TRUE(journal().empty());

  db->run("UPDATE users SET active = 0 WHERE id = ?", store::Value::array({manager().id}));
  // Exactly 30 seconds after the lock began, entry is open again, and 2222 is free because the
  // manager is now suspended.
  changeUserPin(cashierCtx, cashier().id, "2222", kNow + 30'000);
  EXPECT_EQ(findUserByPin(*db, "2222")->id, cashier().id);
}

}  // namespace
}  // namespace qasirola::access
