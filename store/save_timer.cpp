/*
 * Holds one pending call on an asio steady timer, numbering each start and cancel so that a
 * superseded wait drops itself.
 */
#include "store/save_timer.h"

#include <cstdint>

#include <asio/steady_timer.hpp>

namespace qasirola::store {
namespace {

class SteadySaveTimer : public SaveTimer, public std::enable_shared_from_this<SteadySaveTimer> {
 public:
  explicit SteadySaveTimer(asio::any_io_executor shop) : timer_(std::move(shop)) {}

  Clock::time_point now() const override { return Clock::now(); }

  void start(Clock::time_point when, std::function<void()> fire) override {
    const auto generation = ++generation_;
    pending_ = true;
    timer_.expires_at(when);
    // A weak pointer, so an outstanding wait does not keep the timer object alive.
    timer_.async_wait([weak = weak_from_this(), generation, fire = std::move(fire)](const std::error_code& ec) {
      const auto self = weak.lock();
      // A later start or a cancel replaced this wait even if it had already fired.
      if (!self || ec || generation != self->generation_) return;
      // Cleared before the call, so that a `start` made inside `fire` keeps its own pending flag.
      self->pending_ = false;
      fire();
    });
  }

  void cancel() override {
    // After start number 1, this makes 2, and a handler already queued with 1 returns.
    ++generation_;
    pending_ = false;
    timer_.cancel();
  }

  bool pending() const override { return pending_; }

 private:
  asio::steady_timer timer_;
  std::uint64_t generation_ = 0;
  bool pending_ = false;
};

}  // namespace

std::shared_ptr<SaveTimer> steadySaveTimer(asio::any_io_executor shop) {
  // Without shared ownership weak_from_this() would be empty and no wait would fire.
  return std::make_shared<SteadySaveTimer>(std::move(shop));
}

}  // namespace qasirola::store
