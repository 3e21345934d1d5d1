/*
 * Walks the till through its life: setup, sign-in, lock, saving, restart, restore and approvals.
 * Calls go through the command bridge and return JSON, while a few checks step onto the shop
 * thread or open the sealed shop directly to see what the replies do not show. Most tests start
 * from the fixture's ready shop; those about setup start from an empty folder. Whoever is signed
 * in decides what a call may do, and a lock ends that along with the approvals given under it.
 */
#include <gtest/gtest.h>

#include <future>

#include "app/app_fixture.h"
#include "store/journal.h"
#include "store/settings.h"
#include "store/vault_store.h"

namespace qasirola::app::testing {
namespace {

constexpr const char* SIGN_IN_FIRST_TEXT = "سجّل الدخول أولاً.";

// Every command that works on the shop, with arguments it would accept from a signed-in owner.
const std::vector<std::pair<std::string, Json>> SHOP_COMMANDS = {
    {"getAllSettings", Json::object()},
    {"getSetting", {{"key", "store_name"}}},
    {"saveSettings", {{"values", {{"store_name", "X"}}}}},
    {"listUsers", Json::object()},
    {"addUser", {{"name", "New"}, {"role", "cashier"}, {"pin", "4444"}}},
    {"setUserActive", {{"userId", "someone"}, {"active", false}}},
    {"changeUserPin", {{"userId", "someone"}, {"pin", "4444"}}},
    {"exportBackup", Json::object()},
    {"listBackups", Json::object()},
    {"readBackup", {{"name", "main.qlpos"}}},
    {"verifyJournal", Json::object()},
    {"changeRecoveryPassword", {{"newPassword", "new-recovery-2"}}},
    {"approvalSubject", {{"cmd", "listBackups"}, {"args", Json::object()}}},
    {"approve", {{"cmd", "listBackups"}, {"args", Json::object()}, {"pin", OWNER_PIN}}},
};

// The ASSERT leaves this helper but not the calling test, so a loop goes on to its next command;
// cmd in the output tells which one failed.
void expectError(const Json& reply, const std::string& code, const std::string& message, const std::string& cmd) {
  ASSERT_EQ(reply["ok"], false) << cmd << ": " << reply.dump();
  EXPECT_EQ(reply["error"]["name"], "PosError") << cmd;
  EXPECT_EQ(reply["error"]["code"], code) << cmd;
  EXPECT_EQ(reply["error"]["message"], message) << cmd;
}

TEST_F(AppTest, ShopCommandsBeforeSignInAskToSignIn) {
  // Before start-up, and on the lock screen after it.
  app_ = std::make_unique<Application>(SessionOptions{.dataFolder = folder_.path()});
  // This Application has not been started yet, and its answer must already match that of the lock
  // screen.
  for (const auto& [cmd, args] : SHOP_COMMANDS) expectError(call(cmd, args), "invalid", SIGN_IN_FIRST_TEXT, cmd);
  // Destroys the first Application before open() sets up another.
  app_.reset();

  open();
  for (const auto& [cmd, args] : SHOP_COMMANDS) expectError(call(cmd, args), "invalid", SIGN_IN_FIRST_TEXT, cmd);
  // The third round runs after a sign-in and a lock, so nothing of the owner's rights may linger.
  signIn(OWNER_PIN);
  ok("lock");
  for (const auto& [cmd, args] : SHOP_COMMANDS) expectError(call(cmd, args), "invalid", SIGN_IN_FIRST_TEXT, cmd);
}

// Two setups sent at once (a double tap): the second is told the program is busy, in Arabic.
TEST_F(AppTest, ASecondSetupWhileTheFirstRunsIsToldTheProgramIsBusy) {
  openEmpty();
  const Json setup = {{"storeName", "a"}, {"ownerName", "a"}, {"ownerPin", "1234"}, {"recoveryPassword", RECOVERY}};
  // Neither call waits for its reply, so the second arrives while the first is still at work.
  auto first = app_->commands().call("setupShop", setup);
  auto second = app_->commands().call("setupShop", setup);
  expectError(second.get(), "busy", SHOP_BUSY, "setupShop");
  EXPECT_EQ(first.get()["ok"], true);
}

TEST_F(AppTest, CashierIsRefusedOwnerCommands) {
  open();
  signIn(CASHIER_PIN);
  const auto state = ok("appState");
  EXPECT_EQ(state["actor"]["role"], "cashier");
  // With restoreShop among them, these would replace or expose the shop; each must stop at the
  // role.
  const std::vector<std::pair<std::string, Json>> ownerOnly = {
      {"saveSettings", {{"values", {{"store_name", "X"}}}}},
      {"listUsers", Json::object()},
      {"addUser", {{"name", "New"}, {"role", "cashier"}, {"pin", "4444"}}},
      {"setUserActive", {{"userId", "someone"}, {"active", false}}},
      {"changeUserPin", {{"userId", "someone"}, {"pin", "4444"}}},
      {"exportBackup", Json::object()},
      {"listBackups", Json::object()},
      {"readBackup", {{"name", "main.qlpos"}}},
      {"verifyJournal", Json::object()},
      {"changeRecoveryPassword", {{"newPassword", "new-recovery-2"}}},
      {"restoreShop", {{"backup", "UUxQT1Mx"}, {"recoveryPassword", RECOVERY}}},
  };
  for (const auto& [cmd, args] : ownerOnly) {
    expectError(call(cmd, args), "forbidden", "ليست لديك صلاحية لهذه العملية.", cmd);
  }
  // What a cashier may do still works.
  EXPECT_EQ(ok("getSetting", {{"key", "store_name"}}), "محل الأمانة");
  // The right depends on the key: a cashier may save the sound setting, while store_name is
  // refused above.
  EXPECT_EQ(ok("saveSettings", {{"values", {{"sound_enabled", "0"}}}}), nullptr);
}

TEST_F(AppTest, SetupLockAndSignInRoundTrip) {
  openEmpty();
  // A shop name of blanks alone is replaced by a default name.
  const auto ready = ok("setupShop", {{"storeName", "  "},
                                      {"ownerName", "Samira"},
                                      {"ownerPin", "12345678"},
                                      {"recoveryPassword", RECOVERY}});
  EXPECT_EQ(ready["phase"], "ready");
  EXPECT_EQ(ready["actor"]["name"], "Samira");
  EXPECT_EQ(ready["actor"]["role"], "owner");
  // Setup leads to the settings screen; the ordinary sign-in further down leads to "pos".
  EXPECT_EQ(ready["screen"], "settings");
  EXPECT_EQ(ready["storeName"], "متجري");
  EXPECT_TRUE(ready["lastSavedAt"].is_string());

  const auto locked = ok("lock");
  EXPECT_EQ(locked["phase"], "locked");
  EXPECT_EQ(locked["actor"], nullptr);
  EXPECT_EQ(locked["permissions"], Json::array());

  // A wrong PIN is an ordinary answer, not an error: the call succeeds and the refusal sits in its
  // result. The first miss costs no waiting time.
  const auto refused = ok("signIn", {{"pin", "1234"}});
  EXPECT_EQ(refused, (Json{{"ok", false}, {"waitMs", 0}, {"message", "رقم سري غير صحيح"}}));

  const auto signedIn = ok("signIn", {{"pin", "12345678"}});
  ASSERT_EQ(signedIn["ok"], true);
  EXPECT_EQ(signedIn["snapshot"]["phase"], "ready");
  EXPECT_EQ(signedIn["snapshot"]["screen"], "pos");
  EXPECT_EQ(signedIn["snapshot"]["actor"]["name"], "Samira");

  // A second setup is refused, and the shop opens locked on the next start.
  expectError(call("setupShop", {{"storeName", "b"}, {"ownerName", "b"}, {"ownerPin", "1234"}, {"recoveryPassword", RECOVERY}}),
              "already_initialised", SHOP_ALREADY_SET_UP, "setupShop");
  // A null result means that the shop closed without an error.
  ASSERT_EQ(app_->shutdown(), nullptr);
  // The new Application is built before the assignment destroys the old one, so the shutdown above
  // has to come first.
  app_ = std::make_unique<Application>(SessionOptions{.dataFolder = folder_.path()});
  EXPECT_EQ(ok("startUp")["phase"], "locked");
  EXPECT_EQ(ok("startUp")["phase"], "locked");  // started once only
}

// What the host needs on its way out: a save it can wait for without closing the shop, and the
// shop sealed as it stands for a file of its own when that save cannot be made.
TEST_F(AppTest, TheShopCanBeSavedWithoutClosingAndSealedAsItStands) {
  {
    // A folder of its own keeps this Application apart from the fixture's shop; with nothing set
    // up there, sealing gives an empty result.
    qasirola::testing::TempFolder empty;
    Application noShop(SessionOptions{.dataFolder = empty.path()});
    EXPECT_EQ(noShop.call("startUp")["result"]["phase"], "setup");
    EXPECT_TRUE(noShop.sealShop().empty());
  }

  open();
  signIn(OWNER_PIN);
  ok("saveSettings", {{"values", {{"store_name", "Sealed as it stands"}}}});
  // Taken with no explicit save after the change, so the sealed bytes must come from the shop as
  // it stands in memory.
  const auto sealed = app_->sealShop();
  const auto key = store::VaultStore(folder_.path()).load();
  ASSERT_TRUE(key);
  // Opens with the device key kept in the data folder; no recovery password is needed.
  auto opened = store::Vault::openWithDevice(sealed, *key);
  EXPECT_EQ(store::getSetting(*store::Database::open(std::move(opened.image)), "store_name"),
            "Sealed as it stands");

  // Carries the outcome from the callback to the test, which blocks until it arrives. A null
  // exception_ptr means that the save succeeded.
  std::promise<std::exception_ptr> saved;
  app_->saveShop([&saved](std::exception_ptr error) { saved.set_value(error); });
  EXPECT_EQ(saved.get_future().get(), nullptr);
  EXPECT_EQ(ok("appState")["lastError"], nullptr);
  // The engine is read on the shop thread, as elsewhere in these tests.
  EXPECT_FALSE(app_->onShopThread([&] { return app_->session().engine().isDirty(); }));
  EXPECT_EQ(ok("appState")["phase"], "ready");
}

TEST_F(AppTest, RestoreWithWrongPasswordKeepsTheOpenShop) {
  open();
  signIn(OWNER_PIN);
  // Exported before the rename, so the shop name tells later whether the backup or the open shop
  // is in place.
  const auto backup = ok("exportBackup");
  EXPECT_TRUE(backup["name"].get<std::string>().starts_with("qasirola-backup-"));
  ok("saveSettings", {{"values", {{"store_name", "After the backup"}}}});

  const auto refused = call("restoreShop", {{"backup", backup["data"]}, {"recoveryPassword", "wrong-password"}});
  ASSERT_EQ(refused["ok"], false);
  // A wrong recovery password is reported as a VaultError, while the shop's own refusals carry the
  // name PosError.
  EXPECT_EQ(refused["error"]["name"], "VaultError");
  EXPECT_EQ(refused["error"]["message"], "كلمة سر الاسترجاع غير صحيحة.");
  const auto still = ok("appState");
  EXPECT_EQ(still["phase"], "ready");
  EXPECT_EQ(still["storeName"], "After the backup");
  // Asks the database as well as the state reply, since both have to keep the newer name.
  EXPECT_EQ(ok("getSetting", {{"key", "store_name"}}), "After the backup");

  // The right password replaces the shop and locks the till; the old shop is kept aside.
  const auto restored = ok("restoreShop", {{"backup", backup["data"]}, {"recoveryPassword", RECOVERY}});
  EXPECT_EQ(restored["phase"], "locked");
  EXPECT_EQ(restored["storeName"], "محل الأمانة");
  // Listing backups is up to the owner, and the restore has locked the till.
  signIn(OWNER_PIN);
  const auto names = ok("listBackups");
  ASSERT_FALSE(names.empty());
  EXPECT_TRUE(names[0].get<std::string>().starts_with("backup-before-restore-"));
  const auto kept = ok("readBackup", {{"name", names[0]}});
  EXPECT_FALSE(kept["data"].get<std::string>().empty());
}

TEST_F(AppTest, ChangedRecoveryPasswordOpensTheNextBackups) {
  open();
  signIn(OWNER_PIN);
  // A password that is too short gets the same code as a wrong one does at the restore below.
  EXPECT_EQ(call("changeRecoveryPassword", {{"newPassword", "short"}})["error"]["code"], "password");
  EXPECT_EQ(ok("changeRecoveryPassword", {{"newPassword", "new-recovery-2"}}), nullptr);
  // Made after the change, so the old password must fail on it and the new one open it.
  const auto backup = ok("exportBackup")["data"];
  EXPECT_EQ(call("restoreShop", {{"backup", backup}, {"recoveryPassword", RECOVERY}})["error"]["code"], "password");
  EXPECT_EQ(ok("restoreShop", {{"backup", backup}, {"recoveryPassword", "new-recovery-2"}})["phase"], "locked");
}

TEST_F(AppTest, RestoreFromTheLockScreenIsRefused) {
  open();
  signIn(OWNER_PIN);
  // Has to be exported before the lock, as the export itself needs the owner.
  const auto backup = ok("exportBackup");
  ok("lock");
  expectError(call("restoreShop", {{"backup", backup["data"]}, {"recoveryPassword", RECOVERY}}), "invalid",
              SIGN_IN_FIRST_TEXT, "restoreShop");
}

constexpr const char* EXPIRED = "انتهت صلاحية الموافقة. اطلب موافقة المسؤول من جديد.";

Json approval(const std::string& cmd, const Json& args, const std::string& pin) {
  return {{"cmd", cmd}, {"args", args}, {"pin", pin}};
}

TEST_F(AppTest, ApprovalTicketServesOnceForTheCallItWasGivenFor) {
  open();
  signIn(CASHIER_PIN);
  const Json rename = {{"values", {{"store_name", "Approved"}}}};
  // Tells which permission the call needs before anyone types a PIN.
  EXPECT_EQ(ok("approvalSubject", {{"cmd", "saveSettings"}, {"args", rename}}), (Json{{"perm", "settings"}, {"reason", ""}}));
  const auto approved = ok("approve", approval("saveSettings", rename, OWNER_PIN));
  ASSERT_EQ(approved["ok"], true) << approved.dump();
  EXPECT_EQ(approved["approver"]["role"], "owner");
  EXPECT_EQ(approved["perm"], "settings");
  const auto ticket = approved["ticket"].get<std::string>();
  EXPECT_EQ(ticket.size(), 32u);

  // Not for another command of the same permission, nor for other values (either attempt uses
  // the ticket up).
  const auto other = ok("approve", approval("saveSettings", rename, OWNER_PIN))["ticket"];
  expectError(call("verifyJournal", {{"approval", other}}), "forbidden", EXPIRED, "verifyJournal");
  const auto another = ok("approve", approval("saveSettings", rename, OWNER_PIN))["ticket"];
  expectError(call("saveSettings", {{"values", {{"store_name", "Other"}}}, {"approval", another}}), "forbidden", EXPIRED,
              "saveSettings");

  // The values equal those approved; the added approval key does not count as a difference.
  EXPECT_EQ(ok("saveSettings", {{"values", {{"store_name", "Approved"}}}, {"approval", ticket}}), nullptr);
  EXPECT_EQ(ok("getSetting", {{"key", "store_name"}}), "Approved");
  // The same call with the same ticket fails the second time, because the first use spent it.
  expectError(call("saveSettings", {{"values", {{"store_name", "Approved"}}}, {"approval", ticket}}), "forbidden",
              EXPIRED, "saveSettings");

  // The settings entry and then the approval entry, both under the cashier; the approval names
  // the owner who approved.
  const auto entries = app_->onShopThread([&] {
    // Newest first, so the approval written last comes back as entries[0].
    return app_->session().engine().db().all("SELECT type, user_id, digest FROM journal ORDER BY seq DESC LIMIT 2");
  });
  ASSERT_EQ(entries.size(), 2u);
  const auto cashier = ok("appState")["actor"]["id"].get<std::string>();
  EXPECT_EQ(entries[0]["type"], "approval");
  EXPECT_EQ(entries[1]["type"], "settings");
  EXPECT_EQ(entries[0]["user_id"], cashier);
  EXPECT_EQ(entries[1]["user_id"], cashier);
  // The digest is recomputed from the payload's canonical JSON, so a field that is added, dropped
  // or renamed in the approval entry breaks this check.
  const nlohmann::json payload = {{"permission", "settings"},
                                  {"reason", ""},
                                  {"approver", approved["approver"]["id"]},
                                  {"approverName", "Owner"},
                                  {"actor", cashier}};
  EXPECT_EQ(entries[0]["digest"], store::sha256Hex(store::canonicalJson(payload)));

  // A ticket does not outlive the session it was given in.
  const auto beforeLock = ok("approve", approval("saveSettings", rename, OWNER_PIN))["ticket"];
  ok("lock");
  // The same cashier signs in again, and still the ticket from before the lock is refused.
  signIn(CASHIER_PIN);
  expectError(call("saveSettings", {{"values", {{"store_name", "Approved"}}}, {"approval", beforeLock}}), "forbidden",
              EXPIRED, "saveSettings");
  // Only guarded commands take approvals.
  EXPECT_EQ(call("approve", approval("appState", Json::object(), OWNER_PIN))["error"]["code"], "invalid_args");
}

TEST_F(AppTest, ApprovalRefusesWrongAndUnfitPinsAndCountsThem) {
  open();
  signIn(CASHIER_PIN);
  // Two kinds of approval: one that depends on the approver alone, and a return that is also
  // checked against its sale.
  const auto backups = [](const char* pin) { return approval("listBackups", Json::object(), pin); };
  const auto refund = [](const char* pin) {
    return approval("postReturn", {{"saleId", "none"}}, pin);
  };
  // Failed PINs add up over the whole test. This is the first, the manager's the second and the
  // cashier's next one the third; the two after the refund make four and five.
  EXPECT_EQ(ok("approve", backups("9999")), (Json{{"ok", false}, {"waitMs", 0}, {"message", "رقم سري غير صحيح"}}));
  // A manager does not approve what only an owner may do; a cashier approves nothing.
  EXPECT_EQ(ok("approve", backups(MANAGER_PIN))["message"], "هذا الحساب لا يملك صلاحية الموافقة.");
  EXPECT_EQ(ok("approve", backups(CASHIER_PIN))["message"], "هذا الحساب لا يملك صلاحية الموافقة.");
  // The core words the approval, and refuses at once what the operation would refuse.
  EXPECT_EQ(call("approve", refund(MANAGER_PIN))["error"]["message"], "الفاتورة غير موجودة.");
  EXPECT_EQ(ok("approve", backups(CASHIER_PIN))["message"], "هذا الحساب لا يملك صلاحية الموافقة.");
  // The fifth PIN that approves nothing locks PIN entry, also for the owner.
  EXPECT_EQ(ok("approve", backups(CASHIER_PIN))["message"], "محاولات كثيرة، انتظر 30 ثانية");
  const auto locked = ok("approve", backups(OWNER_PIN));
  EXPECT_EQ(locked["ok"], false);
  // The wait is 30,000 ms in full; the margin allows up to a second to pass between the calls.
  EXPECT_GT(locked["waitMs"].get<std::int64_t>(), 29'000);
  ok("lock");
  // Sign-in shares the wait with approvals, so even the right PIN is refused on the lock screen.
  EXPECT_EQ(ok("signIn", {{"pin", OWNER_PIN}})["ok"], false);
}

}  // namespace
}  // namespace qasirola::app::testing
