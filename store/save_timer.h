#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <asio/any_io_executor.hpp>

namespace qasirola::store {

// The clock and the one timer behind the automatic saves. The Engine asks it for the time and for
// one pending call at a time; tests drive a hand-made one instead of waiting.
class SaveTimer {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~SaveTimer() = default;
  virtual Clock::time_point now() const = 0;
  // Calls `fire` on the shop executor at `when` (at once when it has passed), replacing any call
  // still pending.
  virtual void start(Clock::time_point when, std::function<void()> fire) = 0;
  // Drops the pending call, also one whose time has come but which has not run yet.
  virtual void cancel() = 0;
  virtual bool pending() const = 0;
};

// The real one: the steady clock and a timer on `shop`.
std::shared_ptr<SaveTimer> steadySaveTimer(asio::any_io_executor shop);

}  // namespace qasirola::store
