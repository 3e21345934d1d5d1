/*
 * Runs synchronisation passes by handing work between threads. The shop thread checks that a pass
 * may start and marks it running, a pool thread makes the blocking calls, and the outcome is
 * posted back to the shop thread, which publishes it and calls the waiters. Timer ticks, a return
 * online and direct requests all enter through syncNow, so passes never overlap. The state flags,
 * waiters and timer fields carry no lock and rely on that thread; closing_ is atomic because pool
 * threads read it too.
 */
#include "app/sync_runner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include <asio/post.hpp>

#include "app/error_reply.h"
#include "app/events.h"
#include "app/executor_shop_access.h"
#include "app/session.h"
#include "app/shop_executor.h"
#include "platform/sync_client.h"
#include "platform/sync_status.h"
#include "platform/transport.h"
#include "store/settings.h"

namespace qasirola::app {
namespace {

std::optional<platform::SyncPassCounts> platformPass(platform::ShopAccess& shop, const std::string& baseUrl) {
  const auto transport = platform::platformTransport(baseUrl);
  platform::SyncClient client(shop, *transport);
  return client.syncOnce();
}

// The setting read as a number of seconds: the whole text must be one (surrounding blanks aside).
std::optional<double> secondsOf(std::string_view setting) {
  std::string text(setting);
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::nullopt;
  const auto last = text.find_last_not_of(" \t\r\n");
  text = text.substr(first, last - first + 1);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so "20s" leaves end short and gives none.
  // "nan" parses whole but cannot be ordered by the clamp that follows.
  if (end != text.c_str() + text.size() || std::isnan(value)) return std::nullopt;
  return value;
}

}  // namespace

std::chrono::milliseconds syncInterval(std::string_view setting) {
  const auto seconds = secondsOf(setting);
  // Zero means the default, not the minimum: "0" gives 20 s, while "3" and "-5" are raised to 10
  // s. "12.5" becomes 12500 ms, and "inf" is cut to 86400 s before rounding.
  if (!seconds || *seconds == 0) return DEFAULT_SYNC_INTERVAL;
  const double bounded = std::clamp(*seconds, static_cast<double>(MIN_SYNC_INTERVAL.count()),
                                    static_cast<double>(std::chrono::seconds(MAX_SYNC_INTERVAL).count()));
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(bounded * 1000)));
}

SyncRunner::SyncRunner(Session& session, EventPublisher& events)
    : session_(session),
      events_(events),
      pass_(platformPass),
      timer_(session.executor().executor()),
      closing_(std::make_shared<std::atomic<bool>>(false)) {}

SyncRunner::~SyncRunner() {
  // Set before the join, so tasks that see it end without posting a callback that holds `this`;
  // the join then keeps the members alive until the pool is idle.
  closing_->store(true);
  network_.join();
}

std::optional<std::string> SyncRunner::pairedAddress() {
  if (closing_->load() || !online_ || !session_.hasEngine() || session_.engine().isClosed()) return std::nullopt;
  // Timers and follow-ups call in here: a status that cannot be read means no pass, not a fault.
  try {
    const auto status = platform::syncStatus(session_.engine().db());
    if (status.value("paired", false) && status["baseUrl"].is_string()) return status["baseUrl"].get<std::string>();
  } catch (...) {
  }
  return std::nullopt;
}

std::shared_ptr<platform::ShopAccess> SyncRunner::shopAccess() {
  return std::make_shared<ExecutorShopAccess>(session_, closing_);
}

void SyncRunner::syncNow(std::function<void()> done) {
  // A request made during a pass joins it instead of queueing another, so its `done` may follow a
  // pass that began before the request.
  if (syncing_) {
    if (done) waiters_.push_back(std::move(done));
    return;
  }
  const auto baseUrl = pairedAddress();
  if (!baseUrl) {
    if (done) done();
    return;
  }
  syncing_ = true;
  if (done) waiters_.push_back(std::move(done));
  publish();
  // The task carries its own copy of pass_, so usePass during a pass affects only the next one.
  asio::post(network_, [this, access = shopAccess(), pass = pass_, url = std::move(*baseUrl)] {
    std::exception_ptr error;
    std::optional<platform::SyncPassCounts> counts;
    try {
      counts = pass(*access, url);
    } catch (...) {
      error = std::current_exception();
    }
    if (closing_->load()) return;
    session_.executor().post([this, error, counts] { finishPass(error, counts); });
  });
}

void SyncRunner::finishPass(std::exception_ptr error, const std::optional<platform::SyncPassCounts>& counts) {
  // Cleared before the event and the waiters, so the event reports the pass as ended and a waiter
  // may start a new one.
  syncing_ = false;
  // A failed pass keeps its message in the link's state; the event only says how it ended.
  Json extra{{"ok", error == nullptr}};
  if (error) extra["message"] = describeError(error).message;
  // The website orders the pass took in, for the screens to announce.
  if (!error && counts) {
    extra["onlineOrders"] = {
        {"imported", counts->onlineImported}, {"reversed", counts->onlineReversed}, {"failed", counts->onlineFailed}};
    extra["remoteCommands"] = {{"applied", counts->remoteApplied}, {"failed", counts->remoteFailed}};
  }
  publish(extra);
  // The list is emptied before the calls: a waiter that calls syncNow can append to waiters_
  // without disturbing this loop, and then waits for the new pass.
  for (auto& waiter : std::exchange(waiters_, {})) waiter();
}

void SyncRunner::scheduleSync() {
  timer_.cancel();
  const auto generation = ++timerGeneration_;
  // Reset first, so a failed read does not leave the previous interval in force.
  interval_ = DEFAULT_SYNC_INTERVAL;
  try {
    if (session_.hasEngine() && !session_.engine().isClosed()) {
      interval_ = syncInterval(store::getSetting(session_.engine().db(), "sync_interval_sec"));
    }
  } catch (...) {
    // Unreadable setting: the default interval.
  }
  armTimer(FIRST_SYNC_DELAY, generation);
}

void SyncRunner::armTimer(std::chrono::milliseconds delay, std::uint64_t generation) {
  if (closing_->load()) return;
  timer_.expires_after(delay);
  timer_.async_wait([this, generation](const std::error_code& error) {
    // A handler already queued when the timer was replaced still runs: the generation tells.
    if (error || generation != timerGeneration_ || closing_->load()) return;
    syncNow();
    // Armed without waiting for the pass, so the interval runs from tick to tick. A tick during a
    // long pass does nothing.
    armTimer(interval_, generation);
  });
}

void SyncRunner::setOnline(bool online) {
  const bool cameBack = online && !online_;
  // Stored before syncNow, which refuses to start while it is false. It begins as true, so a first
  // report of being online starts no pass.
  online_ = online;
  publish();
  if (cameBack) syncNow();
}

void SyncRunner::runOffShop(NetworkWork work, NetworkDone done) {
  // Independent of syncing_, so this work can run beside a pass. If it throws, `done` gets a null
  // result with the error.
  asio::post(network_, [this, access = shopAccess(), work = std::move(work), done = std::move(done)] {
    Json result;
    std::exception_ptr error;
    try {
      result = work(*access);
    } catch (...) {
      error = std::current_exception();
    }
    if (closing_->load()) return;
    session_.executor().post([done, result = std::move(result), error] { done(result, error); });
  });
}

void SyncRunner::shutdown() {
  closing_->store(true);
  // Makes a timer handler that is already queued out of date, which cancel alone cannot do.
  // Running pool work is not awaited here.
  ++timerGeneration_;
  timer_.cancel();
}

void SyncRunner::publish(const Json& extra) {
  Json event{{"type", "sync"}, {"syncing", syncing_}, {"online", online_}};
  event.update(extra);
  events_.publish(event);
}

}  // namespace qasirola::app
