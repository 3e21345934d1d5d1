/*
 * Tests the background sync with its network part replaced by a fake pass. The fixture installs
 * the fake on the shop thread, and the fake and the test then signal each other through a mutex
 * and a condition variable. A shop is made to look paired by writing its sync state directly,
 * after which commands start passes that the test holds, releases or interrupts by closing. Two
 * separate tests cover how the interval setting is read and how the command registry runs
 * follow-ups.
 */
#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/app_fixture.h"
#include "app/command_registry.h"
#include "app/shop_executor.h"
#include "app/sync_runner.h"
#include "store/database.h"
#include "store/sync_state.h"

namespace qasirola::app::testing {
namespace {

using namespace std::chrono_literals;

// Generous bound for work on other threads; only a hang reaches it.
constexpr auto PATIENCE = 10s;

// A pass that talks to no platform: it reads the shop once, then waits in its "network" until
// released. With `loopOnShop` it keeps taking steps instead, as a long pass would, until refused.
struct FakePass {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  // Set by a test before it starts a pass, as is counts; the other fields change while a pass
  // runs.
  bool loopOnShop = false;
  // A count and not a flag, so that a second pass running beside the first would show.
  int started = 0;
  // Text of the exception that ended the loop; empty as long as no step was refused.
  std::string refusal;
  std::optional<platform::SyncPassCounts> counts;

  void run(platform::ShopAccess& shop) {
    // Done before started goes up, so once waitStarted() returns, this step is over and a held
    // pass is not occupying the shop.
    shop.run([](store::Database& db) { db.value("SELECT COUNT(*) FROM users"); });
    std::unique_lock lock(mutex);
    ++started;
    changed.notify_all();
    if (loopOnShop) {
      // waitStarted() needs this mutex to return, so looping with it locked would block the test.
      lock.unlock();
      try {
        for (;;) shop.run([](store::Database& db) { db.value("SELECT 1"); });
      } catch (const std::exception& e) {
        lock.lock();
        refusal = e.what();
      }
      return;
    }
    // The condition is checked before waiting, so a release() that came first is not lost. Nothing
    // sets released back to false, so later passes do not wait.
    changed.wait(lock, [&] { return released; });
  }
  bool waitStarted(int n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, PATIENCE, [&] { return started >= n; });
  }
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
};

class SyncRunnerTest : public AppTest {
 protected:
  void SetUp() override {
    open();
    // The closure holds its own shared pointer, which keeps the fake alive for a pass that
    // outlasts the fixture's member.
    auto fake = fake_;
    app_->onShopThread([&] {
      app_->syncRunner().usePass([fake](platform::ShopAccess& shop, const std::string&) {
        fake->run(shop);
        return fake->counts;
      });
    });
  }
  void TearDown() override {
    // A pass still held would keep the program from closing.
    fake_->release();
  }

  void pair() {
    app_->onShopThread([&] {
      store::setSyncState(app_->session().engine().db(),
                          {{"token", "token-1"}, {"base_url", "http://127.0.0.1:9"}, {"store_name", "Boutique"}});
    });
  }
  bool syncing() { return ok("syncStatus")["syncing"].get<bool>(); }

  std::shared_ptr<FakePass> fake_ = std::make_shared<FakePass>();
};

TEST_F(SyncRunnerTest, OnePassAtATimeWhileTheTillKeepsAnswering) {
  fake_->counts = platform::SyncPassCounts{
      .onlineImported = 3, .onlineReversed = 1, .onlineFailed = 2, .remoteApplied = 4, .remoteFailed = 1};
  pair();
  ok("syncNow");
  ASSERT_TRUE(fake_->waitStarted(1));
  ok("syncNow");
  // The pass is blocked in its network: commands and database reads still answer.
  const auto status = ok("syncStatus");
  EXPECT_EQ(status["syncing"], true);
  EXPECT_EQ(status["paired"], true);
  signIn(OWNER_PIN);
  EXPECT_EQ(ok("listUsers").size(), 3u);
  EXPECT_EQ(fake_->started, 1);

  // Listening starts before the release, otherwise the event could be sent before anyone records
  // it.
  EventLog events(app_->events());
  fake_->release();
  ASSERT_TRUE(events.waitFor("sync", PATIENCE));
  EXPECT_FALSE(syncing());
  // The end of the pass tells what it took in from the website.
  const auto ended = events.of("sync").front();
  EXPECT_EQ(ended["ok"], true);
  EXPECT_EQ(ended["onlineOrders"], (Json{{"imported", 3}, {"reversed", 1}, {"failed", 2}}));
  EXPECT_EQ(ended["remoteCommands"], (Json{{"applied", 4}, {"failed", 1}}));
}

TEST_F(SyncRunnerTest, NoPassWhenOfflineOrNotPairedAndOneWhenBackOnline) {
  // Being unpaired or offline is no error for the caller: syncNow answers normally and no pass
  // starts.
  ok("syncNow");
  EXPECT_FALSE(syncing()) << "not paired";

  pair();
  ok("reportOnline", {{"online", false}});
  ok("syncNow");
  const auto offline = ok("syncStatus");
  EXPECT_EQ(offline["online"], false);
  EXPECT_EQ(offline["syncing"], false);

  // No syncNow follows: the report of being online again starts the pass by itself.
  ok("reportOnline", {{"online", true}});
  EXPECT_TRUE(syncing());
  EXPECT_TRUE(fake_->waitStarted(1));
}

TEST_F(SyncRunnerTest, PostedSaleStartsAPass) {
  signIn(MANAGER_PIN);
  const auto productId = ok("saveProduct", {{"name", "زيت"}, {"price", 10000}, {"cost", 6000}}).get<std::string>();
  ok("openSession", {{"openingCash", 100000}});
  // Paired only after the product and the cash session are saved, so those commands cannot be what
  // started a pass.
  pair();
  const Json sale{{"lines", {{{"productId", productId}, {"qty", 1}}}},
                  {"payments", {{{"method", "cash"}, {"amount", 10000}}}}};
  // A refused sale starts nothing.
  EXPECT_EQ(call("postSale", {{"lines", Json::array()}, {"payments", Json::array()}})["ok"], false);
  EXPECT_FALSE(syncing());

  ok("postSale", sale);
  // No race with a quick finish: the fake holds the pass until release().
  EXPECT_TRUE(syncing());
  EXPECT_TRUE(fake_->waitStarted(1));
}

TEST_F(SyncRunnerTest, ClosingWhileAPassRunsRefusesItsStepsAndDoesNotHang) {
  fake_->loopOnShop = true;
  pair();
  ok("syncNow");
  ASSERT_TRUE(fake_->waitStarted(1));
  auto closed = std::async(std::launch::async, [&] {
    app_->shutdown();
    app_.reset();
  });
  ASSERT_EQ(closed.wait_for(PATIENCE), std::future_status::ready);
  // The loop ends only when shop.run() throws, so a text here proves that closing refused a step.
  // It is read after the close has finished.
  EXPECT_FALSE(fake_->refusal.empty());
}

TEST_F(SyncRunnerTest, PairingNeedsTheSyncPermissionAndAFullAddress) {
  signIn(CASHIER_PIN);
  const Json args{{"address", "http://127.0.0.1:9"}, {"code", "123456"}, {"deviceName", "Caisse 1"}};
  EXPECT_EQ(call("pairDevice", args)["error"]["code"], "forbidden");
  EXPECT_EQ(call("unpairDevice")["error"]["code"], "forbidden");
  ok("lock");
  signIn(OWNER_PIN);
  auto typed = args;
  // The same address without its scheme; everything else is valid, so the message can only concern
  // the address.
  typed["address"] = "127.0.0.1:9";
  EXPECT_EQ(call("pairDevice", typed)["error"]["message"], "أدخل رابط المنصة كاملاً (https://...).");
}

// Values are seconds. Those under ten are raised to 10 s, so "5" and "-7" both give 10 s, while
// "0" and text that is not wholly a number fall back to 20 s. Fractions count ("12.5" is 12500
// ms), spaces around the number are ignored, and huge values stop at 24 hours.
TEST(SyncIntervalTest, SettingGivesTheTimeBetweenPasses) {
  const struct {
    const char* setting;
    std::chrono::milliseconds interval;
  } cases[] = {
      {"5", 10s}, {"abc", 20s}, {"0", 20s}, {"", 20s}, {"30", 30s}, {" 45 ", 45s}, {"-7", 10s}, {"12.5", 12500ms},
      {"30abc", 20s}, {"1e300", std::chrono::hours(24)},
  };
  for (const auto& c : cases) EXPECT_EQ(syncInterval(c.setting), c.interval) << c.setting;
}

TEST(AfterSuccessTest, FollowsOnlySuccessfulAnswersOfTheNamedCommands) {
  ShopExecutor executor;
  CommandRegistry registry(executor);
  registry.addSync("works", [](const Json&) { return Json(1); });
  registry.addSync("fails", [](const Json&) -> Json { throw std::runtime_error("no"); });
  registry.addSync("other", [](const Json&) { return Json(2); });
  std::atomic<int> followed = 0;
  // A name may be given without such a command existing. Of the calls below, "works" alone counts:
  // "fails" throws, "other" is not named and "notYetThere" has no handler, hence the expected 1.
  registry.afterSuccess({"works", "fails", "notYetThere"}, [&] { ++followed; });

  registry.call("works").get();
  registry.call("fails").get();
  registry.call("other").get();
  registry.call("notYetThere").get();
  // Queued behind the follow-ups on the one shop thread.
  registry.call("other").get();
  EXPECT_EQ(followed.load(), 1);
  executor.stop();
}

}  // namespace
}  // namespace qasirola::app::testing
