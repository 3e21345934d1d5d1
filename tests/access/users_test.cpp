#include <gtest/gtest.h>

#include "access/users.h"
#include "shop_fixture.h"
#include "store/pos_error.h"

namespace qasirola::access {
namespace {

using testing::refusal;
using testing::ShopTest;

using UsersTest = ShopTest;

TEST_F(UsersTest, CreatingRefusesThePinOfAnActiveUserButNotOfASuspendedOne) {
  const auto taken = refusal([&] { createUser(*db, {"جديد", "cashier", "2222"}); });
  EXPECT_STREQ(taken.what(), "هذا الرقم السري مستعمل من مستخدم آخر.");

  db->run("UPDATE users SET active = 0 WHERE id = ?", store::Value::array({manager().id}));
  const UserRecord created = createUser(*db, {"  جديد \u00a0", "cashier", "2222"});
  EXPECT_EQ(created.name, "جديد");
  EXPECT_TRUE(created.active);
  EXPECT_EQ(findUserByPin(*db, "2222")->id, created.id);
}

TEST_F(UsersTest, CreatingChecksTheNameBeforeThePin) {
  EXPECT_STREQ(refusal([&] { createUser(*db, {" \t ", "cashier", "12"}); }).what(), "اسم المستخدم مطلوب.");
  EXPECT_STREQ(refusal([&] { createUser(*db, {"اسم", "cashier", "12"}); }).what(),
               "الرقم السري يجب أن يكون من 4 إلى 8 أرقام.");
}

TEST_F(UsersTest, TheLastActiveOwnerCannotBeSuspended) {
  const auto second = insertUnhashed("مالك ثان", "owner");
  const auto ownerCtx = ctxFor(owner());

  const auto self = refusal([&] { setUserActive(ownerCtx, owner().id, false); });
  EXPECT_STREQ(self.what(), "لا يمكنك إيقاف حسابك.");

  setUserActive(ownerCtx, second.id, false);
  const auto secondCtx = ctxFor({second.id, second.name, "owner"});
  EXPECT_STREQ(refusal([&] { setUserActive(secondCtx, owner().id, false); }).what(),
               "يجب أن يبقى مالك واحد نشط على الأقل.");
  EXPECT_EQ(db->value("SELECT active FROM users WHERE id = ?", store::Value::array({owner().id})), 1);

  setUserActive(ownerCtx, second.id, true);
  EXPECT_STREQ(refusal([&] { setUserActive(ownerCtx, "no-such-user", false); }).what(), "المستخدم غير موجود.");

  const auto rows = journal();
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
  const auto forbidden = refusal([&] { changeUserPin(ctxFor(manager()), cashier().id, "5555"); });
  EXPECT_EQ(forbidden.code(), "forbidden");

  changeUserPin(ctxFor(manager()), manager().id, "5555");
  EXPECT_EQ(findUserByPin(*db, "5555")->id, manager().id);
  const auto rows = journal();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["type"], "user_pin");
  EXPECT_EQ(rows[0]["ref_id"], manager().id);
  EXPECT_EQ(rows[0]["digest"], digestOf(nlohmann::json::object()));

  EXPECT_STREQ(refusal([&] { changeUserPin(ctxFor(owner()), "no-such-user", "5555"); }).what(),
               "المستخدم غير موجود.");
  EXPECT_EQ(journal().size(), 1u);
}

}  // namespace
}  // namespace qasirola::access
