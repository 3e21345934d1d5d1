#include <gtest/gtest.h>

#include <thread>

#include "app/app_fixture.h"

namespace qasirola::app::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(AppTest, InactivityLocksAndActivityPostponesIt) {
  open(1000ms);
  EventLog events(app_->events());
  signIn(OWNER_PIN);

  // Activity every 200 ms for well over the lock time keeps the till open.
  for (int i = 0; i < 8; ++i) {
    std::this_thread::sleep_for(200ms);
    ok("reportActivity");
  }
  EXPECT_EQ(ok("appState")["phase"], "ready");
  EXPECT_EQ(events.count("locked"), 0);

  ASSERT_TRUE(events.waitFor("locked", 10s));
  const auto state = ok("appState");
  EXPECT_EQ(state["phase"], "locked");
  EXPECT_EQ(state["actor"], nullptr);
  EXPECT_EQ(call("getAllSettings")["error"]["message"], "سجّل الدخول أولاً.");
}

TEST_F(AppTest, LockingStopsTheInactivityTimer) {
  open(300ms);
  EventLog events(app_->events());
  signIn(OWNER_PIN);
  ok("lock");
  ok("reportActivity");  // activity on the lock screen starts nothing
  std::this_thread::sleep_for(600ms);
  EXPECT_EQ(events.count("locked"), 0);
  EXPECT_FALSE(app_->onShopThread([&] { return app_->session().inactivity().armed(); }));
}

}  // namespace
}  // namespace qasirola::app::testing
