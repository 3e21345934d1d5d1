/*
 * Builds one shop on disk per suite through the application's own commands, then gives a test a
 * private copy of that folder to start from. Commands go through call; ok adds the check that the
 * reply succeeded and unwraps its result.
 */
#include "app/app_fixture.h"

namespace qasirola::app::testing {

std::unique_ptr<qasirola::testing::TempFolder> AppTest::shopTemplate_;

namespace {

// Throws instead of recording a failure, so set-up stops at the first failed command and no test
// runs on a half-built shop.
Json mustSucceed(Application& app, const std::string& cmd, Json args) {
  auto reply = app.call(cmd, std::move(args));
  if (reply["ok"] != true) throw std::runtime_error(cmd + " failed: " + reply.dump());
  return reply["result"];
}

}  // namespace

void AppTest::SetUpTestSuite() {
  shopTemplate_ = std::make_unique<qasirola::testing::TempFolder>();
  Application app({.dataFolder = shopTemplate_->path()});
  mustSucceed(app, "startUp", Json::object());
  mustSucceed(app, "setupShop",
              {{"storeName", "محل الأمانة"}, {"ownerName", "Owner"}, {"ownerPin", OWNER_PIN}, {"recoveryPassword", RECOVERY}});
  mustSucceed(app, "addUser", {{"name", "Manager"}, {"role", "manager"}, {"pin", MANAGER_PIN}});
  mustSucceed(app, "addUser", {{"name", "Cashier"}, {"role", "cashier"}, {"pin", CASHIER_PIN}});
  // A truthy result means the save failed. The shutdown has to finish before the folder is copied
  // by open.
  if (app.shutdown()) throw std::runtime_error("template shop not saved");
}

Application& AppTest::open(std::chrono::milliseconds inactivity) {
  // Copied before the Application is created, so it starts on the existing shop and reports
  // "locked" rather than "setup".
  std::filesystem::copy(shopTemplate_->path(), folder_.path(), std::filesystem::copy_options::recursive);
  app_ = std::make_unique<Application>(SessionOptions{.dataFolder = folder_.path(), .inactivityLockAfter = inactivity});
  EXPECT_EQ(ok("startUp")["phase"], "locked");
  return *app_;
}

Application& AppTest::openEmpty() {
  app_ = std::make_unique<Application>(SessionOptions{.dataFolder = folder_.path()});
  EXPECT_EQ(ok("startUp")["phase"], "setup");
  return *app_;
}

Json AppTest::ok(const std::string& cmd, Json args) {
  auto reply = call(cmd, std::move(args));
  EXPECT_EQ(reply["ok"], true) << cmd << ": " << reply.dump();
  return reply["result"];
}

void AppTest::signIn(const std::string& pin) {
  // Two levels of ok: a wrong PIN is still a successful command whose result says false, so the
  // inner one is asserted too.
  const auto result = ok("signIn", {{"pin", pin}});
  ASSERT_EQ(result["ok"], true) << result.dump();
}

}  // namespace qasirola::app::testing
