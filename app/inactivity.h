#pragma once

#include <chrono>
#include <functional>

#include <asio/any_io_executor.hpp>
#include <asio/steady_timer.hpp>

namespace qasirola::app {

inline constexpr std::chrono::milliseconds INACTIVITY_LOCK_AFTER{600000};

// Locks the till after a stretch without input: `restart` (on sign-in and on every reported key or
// pointer event) starts the stretch again, `cancel` (on lock) stops it. Lives on the shop thread.
class InactivityTimer {
 public:
  InactivityTimer(asio::any_io_executor executor, std::chrono::milliseconds after, std::function<void()> onIdle);

  void restart();
  void cancel();
  bool armed() const { return armed_; }
  std::chrono::milliseconds after() const { return after_; }

 private:
  asio::steady_timer timer_;
  std::chrono::milliseconds after_;
  std::function<void()> onIdle_;
  bool armed_ = false;
  // Raised on every restart and cancel so a wait that was already completing when it got
  // cancelled does not fire late.
  unsigned long generation_ = 0;
};

}  // namespace qasirola::app
