#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "app/command_registry.h"
#include "app/device_settings.h"
#include "app/events.h"
#include "app/session.h"
#include "app/shop_executor.h"
#include "app/silent_print.h"
#include "app/sync_runner.h"

namespace qasirola::app {

// The whole core as the host sees it: the shop thread and its workers, the signed-in session, the
// per-machine settings, the bridge commands and the events for the front end.
class Application {
 public:
  explicit Application(SessionOptions options);
  // Stops the shop thread before anything it uses goes away. Call shutdown first to save.
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  CommandRegistry& commands() { return commands_; }
  EventPublisher& events() { return events_; }
  // Runs one command and waits for its reply record. Not from the shop thread.
  Json call(std::string cmd, Json args = Json::object());
  // The last save when the shop is dirty, then the shop is closed; waits. Returns the failure of
  // that save, or null. Not from the shop thread.
  std::exception_ptr shutdown();
  // Saves the shop when dirty; `done` gets the failure or null, on the shop thread. The shop stays
  // open either way.
  void saveShop(std::function<void(std::exception_ptr)> done);
  // The open shop sealed as it stands (empty when none is open), for a file other than its own
  // when that cannot be written; waits. Not from the shop thread.
  std::vector<std::uint8_t> sealShop();

  // For tests: work on the shop thread, waited for.
  template <class Fn>
  auto onShopThread(Fn fn) -> decltype(fn()) {
    std::packaged_task<decltype(fn())()> task(std::move(fn));
    auto result = task.get_future();
    executor_.post([&task] { task(); });
    return result.get();
  }
  Session& session() { return session_; }
  // The receipt or Z report the front end asked to print without the dialog, for the window.
  SilentPrintArming& silentPrints() { return silentPrints_; }
  SyncRunner& syncRunner() { return sync_; }

 private:
  ShopExecutor executor_;
  EventPublisher events_;
  Session session_;
  DeviceSettingsStore device_;
  SilentPrintArming silentPrints_;
  SyncRunner sync_;
  CommandRegistry commands_;
};

}  // namespace qasirola::app
