#pragma once

#include <atomic>
#include <memory>

#include "platform/shop_access.h"

namespace qasirola::store {
class Engine;
}

namespace qasirola::app {

class Session;
class ShopExecutor;

// The shop as work on another thread sees it: each step is posted to the shop thread and waited
// for. The steps belong to the shop that was open when the work began; once that shop is closed or
// replaced (a restore), or the program is closing, every further step is refused.
class ExecutorShopAccess : public platform::ShopAccess {
 public:
  // Call on the shop thread, with a shop open.
  ExecutorShopAccess(Session& session, std::shared_ptr<const std::atomic<bool>> closing);

  void run(const std::function<void(store::Database&)>& step) override;
  void persist() override;

 private:
  // The open shop when it is still the one this work began with; throws otherwise.
  store::Engine& sameShop();

  Session& session_;
  ShopExecutor& executor_;
  std::weak_ptr<store::Engine> engine_;
  std::shared_ptr<const std::atomic<bool>> closing_;
};

}  // namespace qasirola::app
