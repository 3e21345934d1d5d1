#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

namespace qasirola::app {

// PIN comparisons of one shop, one at a time. Each one reads the lock-out when its turn comes, so
// a burst of PINs sent together after four wrong ones cannot all be compared before the fifth
// locks PIN entry. Lives on the shop thread.
class PinQueue {
 public:
  // The right to compare one PIN. Copies share it; the first `end` lets the next check start.
  class Turn {
   public:
    void end() const;

   private:
    friend class PinQueue;
    struct State {
      PinQueue* queue;
      bool ended = false;
    };
    explicit Turn(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };
  using Check = std::function<void(Turn)>;

  static constexpr std::size_t CAPACITY = 16;

  // Runs `check` now when no other is under way, else once the checks before it ended their turns.
  // `check` must end its turn on every path, and answer its caller itself (it must not throw).
  // False, without running it, when CAPACITY checks already wait.
  bool enqueue(Check check);
  bool busy() const { return busy_; }
  std::size_t waiting() const { return waiting_.size(); }

 private:
  void start(Check check);
  void next();

  bool busy_ = false;
  std::deque<Check> waiting_;
};

}  // namespace qasirola::app
