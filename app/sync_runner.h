#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>

#include "app/json.h"
#include "platform/shop_access.h"
#include "platform/sync_client.h"

namespace qasirola::app {

class EventPublisher;
class Session;

inline constexpr std::chrono::milliseconds FIRST_SYNC_DELAY{1500};
inline constexpr std::chrono::seconds DEFAULT_SYNC_INTERVAL{20};
inline constexpr std::chrono::seconds MIN_SYNC_INTERVAL{10};
// Far above any sensible interval; only keeps a wild setting from overflowing the timer.
inline constexpr std::chrono::hours MAX_SYNC_INTERVAL{24};

// The time between two passes for the setting `sync_interval_sec` as stored.
std::chrono::milliseconds syncInterval(std::string_view setting);

// Synchronisation passes with the paired platform, one at a time. The decisions and the database
// steps happen on the shop thread; the network calls happen on a thread of their own, because a
// request may block for many seconds and the till must keep answering meanwhile.
class SyncRunner {
 public:
  // One blocking pass against the platform at `baseUrl`, its database steps through `shop`; what it
  // handled, or none when it had nothing to do.
  using Pass =
      std::function<std::optional<platform::SyncPassCounts>(platform::ShopAccess& shop, const std::string& baseUrl)>;
  // Blocking work beside the pass (pairing, the delivery cities).
  using NetworkWork = std::function<Json(platform::ShopAccess& shop)>;
  using NetworkDone = std::function<void(Json result, std::exception_ptr error)>;

  SyncRunner(Session& session, EventPublisher& events);
  // Waits for the network thread; a pass in progress is refused its next database step.
  ~SyncRunner();
  SyncRunner(const SyncRunner&) = delete;
  SyncRunner& operator=(const SyncRunner&) = delete;

  // The pass to run from now on (tests give a fake one). Shop thread.
  void usePass(Pass pass) { pass_ = std::move(pass); }

  // Starts a pass unless no shop is open, one is running, the machine is offline or the till is not
  // paired. `done` (optional) runs on the shop thread when the pass started here, or the one
  // already running, has ended, or at once when none runs. Shop thread; never waits.
  void syncNow(std::function<void()> done = {});
  // A pass 1500 ms from now, then one every `sync_interval_sec`; replaces the previous timer.
  void scheduleSync();
  // The machine's connectivity as the front end sees it; coming back online starts a pass.
  void setOnline(bool online);
  // Runs `work` on the network thread, then `done` back on the shop thread.
  void runOffShop(NetworkWork work, NetworkDone done);
  // No pass or timer from now on; database steps of work still running are refused.
  void shutdown();

  bool syncing() const { return syncing_; }
  bool online() const { return online_; }

 private:
  void finishPass(std::exception_ptr error, const std::optional<platform::SyncPassCounts>& counts);
  void armTimer(std::chrono::milliseconds delay, std::uint64_t generation);
  void publish(const Json& extra = Json::object());
  std::shared_ptr<platform::ShopAccess> shopAccess();
  // The platform's address when a pass may start now.
  std::optional<std::string> pairedAddress();

  Session& session_;
  EventPublisher& events_;
  Pass pass_;
  asio::steady_timer timer_;
  std::uint64_t timerGeneration_ = 0;
  std::chrono::milliseconds interval_ = DEFAULT_SYNC_INTERVAL;
  bool syncing_ = false;
  bool online_ = true;
  std::vector<std::function<void()>> waiters_;
  std::shared_ptr<std::atomic<bool>> closing_;
  // Two threads: a pass holds one for as long as it runs, pairing and the cities use the other.
  asio::thread_pool network_{2};
};

}  // namespace qasirola::app
