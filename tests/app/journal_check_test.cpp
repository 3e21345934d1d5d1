#include <gtest/gtest.h>

#include <asio/post.hpp>

#include <chrono>
#include <future>
#include <latch>

#include "app/shop_executor.h"
#include "tests/app/app_fixture.h"

namespace qasirola::app::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* SIGN_IN_FIRST_TEXT = "سجّل الدخول أولاً.";

// Keeps both workers of the shop busy until released (at the latest when it goes), so work handed
// to them waits while the test drives the shop thread.
class HeldWorkers {
 public:
  explicit HeldWorkers(ShopExecutor& executor) {
    std::latch holding(kWorkers);
    for (int i = 0; i < kWorkers; ++i) {
      asio::post(executor.workers(), [&holding, released = released_] {
        holding.count_down();
        released.wait();
      });
    }
    holding.wait();
  }
  ~HeldWorkers() { release(); }
  HeldWorkers(const HeldWorkers&) = delete;
  HeldWorkers& operator=(const HeldWorkers&) = delete;

  void release() {
    if (!done_) release_.set_value();
    done_ = true;
  }

 private:
  static constexpr int kWorkers = 2;
  std::promise<void> release_;
  std::shared_future<void> released_ = release_.get_future().share();
  bool done_ = false;
};

bool answered(std::future<Json>& reply) { return reply.wait_for(0s) == std::future_status::ready; }

TEST_F(AppTest, TheJournalCheckLeavesTheShopThreadFreeAndASecondRequestSharesIt) {
  open();
  signIn(OWNER_PIN);
  const auto before = ok("verifyJournal");
  ASSERT_EQ(before["ok"], true) << before.dump();

  HeldWorkers workers(app_->session().executor());
  auto first = app_->commands().call("verifyJournal");
  // The shop answers while the check waits for its worker, and writes a journal entry meanwhile.
  EXPECT_EQ(ok("appState")["phase"], "ready");
  EXPECT_EQ(ok("saveSettings", {{"values", {{"store_name", "محل السلام"}}}}), nullptr);
  auto second = app_->commands().call("verifyJournal");
  EXPECT_EQ(ok("getSetting", {{"key", "store_name"}}), "محل السلام");
  EXPECT_FALSE(answered(first));
  EXPECT_FALSE(answered(second));

  workers.release();
  const auto firstReply = first.get();
  const auto secondReply = second.get();
  ASSERT_EQ(firstReply["ok"], true) << firstReply.dump();
  // The second request got the running check's answer: the shop as the first request found it,
  // without the settings entry written after it.
  EXPECT_EQ(firstReply["result"], (Json{{"ok", true}, {"entries", before["entries"]}}));
  EXPECT_EQ(secondReply, firstReply);
  EXPECT_EQ(ok("verifyJournal"), (Json{{"ok", true}, {"entries", before["entries"].get<int>() + 1}}));
}

TEST_F(AppTest, AJournalCheckFinishingAfterTheTillLockedIsNotShown) {
  open();
  signIn(OWNER_PIN);
  HeldWorkers workers(app_->session().executor());
  auto check = app_->commands().call("verifyJournal");
  ok("lock");
  workers.release();
  const auto reply = check.get();
  ASSERT_EQ(reply["ok"], false) << reply.dump();
  EXPECT_EQ(reply["error"]["message"], SIGN_IN_FIRST_TEXT);
}

}  // namespace
}  // namespace qasirola::app::testing
