/*
 * Runs one idle countdown on an asio timer, telling the current wait from an outdated one by a
 * generation number that each wait captures.
 */
#include "app/inactivity.h"

namespace qasirola::app {

InactivityTimer::InactivityTimer(asio::any_io_executor executor, std::chrono::milliseconds after,
                                 std::function<void()> onIdle)
    : timer_(std::move(executor)), after_(after), onIdle_(std::move(onIdle)) {}

void InactivityTimer::restart() {
  timer_.cancel();
  armed_ = true;
  const auto generation = ++generation_;
  timer_.expires_after(after_);
  timer_.async_wait([this, generation](const std::error_code& error) {
    if (error || generation != generation_) return;
    // Cleared before the callback, which may itself restart or cancel the timer.
    armed_ = false;
    onIdle_();
  });
}

void InactivityTimer::cancel() {
  ++generation_;
  armed_ = false;
  timer_.cancel();
}

}  // namespace qasirola::app
