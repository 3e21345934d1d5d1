#include "app/executor_shop_access.h"

#include <chrono>
#include <future>
#include <mutex>

#include "app/session.h"
#include "app/shop_executor.h"
#include "store/engine.h"
#include "store/pos_error.h"

namespace qasirola::app {
namespace {

// How often a waiting step looks whether the program is closing.
constexpr std::chrono::milliseconds CLOSING_CHECK{100};

store::PosError shopClosed() { return store::PosError("أُغلق المحل أثناء المزامنة.", "shop_closed"); }

// One step handed to the shop thread. The waiter may give up (the program is closing) before the
// step runs; the step then must not touch the caller's variables any more, hence the lock.
struct PendingStep {
  std::mutex mutex;
  bool abandoned = false;
  std::promise<void> done;
};

// Waits for the step, giving up when the program is closing.
void await(PendingStep& pending, const std::atomic<bool>& closing) {
  auto future = pending.done.get_future();
  while (future.wait_for(CLOSING_CHECK) != std::future_status::ready) {
    if (!closing.load()) continue;
    std::lock_guard lock(pending.mutex);
    // The step may have finished while the lock was awaited.
    if (future.wait_for(std::chrono::seconds(0)) == std::future_status::ready) break;
    pending.abandoned = true;
    throw shopClosed();
  }
  future.get();
}

}  // namespace

ExecutorShopAccess::ExecutorShopAccess(Session& session, std::shared_ptr<const std::atomic<bool>> closing)
    : session_(session), executor_(session.executor()), engine_(session.sharedEngine()), closing_(std::move(closing)) {}

store::Engine& ExecutorShopAccess::sameShop() {
  const auto current = session_.sharedEngine();
  if (!current || current != engine_.lock() || current->isClosed() || closing_->load()) throw shopClosed();
  return *current;
}

void ExecutorShopAccess::run(const std::function<void(store::Database&)>& step) {
  if (closing_->load()) throw shopClosed();
  auto pending = std::make_shared<PendingStep>();
  executor_.post([this, pending, &step] {
    std::lock_guard lock(pending->mutex);
    if (pending->abandoned) return;
    try {
      step(sameShop().db());
      pending->done.set_value();
    } catch (...) {
      pending->done.set_exception(std::current_exception());
    }
  });
  await(*pending, *closing_);
}

void ExecutorShopAccess::persist() {
  if (closing_->load()) throw shopClosed();
  auto pending = std::make_shared<PendingStep>();
  executor_.post([this, pending] {
    std::lock_guard lock(pending->mutex);
    if (pending->abandoned) return;
    try {
      // Only what is not in the vault yet needs writing; a clean shop answers at once.
      sameShop().flush(false, [pending](std::exception_ptr error) {
        std::lock_guard lock(pending->mutex);
        if (pending->abandoned) return;
        if (error) {
          pending->done.set_exception(error);
        } else {
          pending->done.set_value();
        }
      });
    } catch (...) {
      pending->done.set_exception(std::current_exception());
    }
  });
  await(*pending, *closing_);
}

}  // namespace qasirola::app
