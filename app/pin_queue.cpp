/*
 * Passes the right to compare a PIN from check to check: ending a turn starts the oldest waiting
 * check at once, inside the call to `end`.
 */
#include "app/pin_queue.h"

#include <utility>

namespace qasirola::app {

void PinQueue::Turn::end() const {
  if (state_->ended) return;
  state_->ended = true;
  state_->queue->next();
}

bool PinQueue::enqueue(Check check) {
  if (!busy_) {
    start(std::move(check));
    return true;
  }
  // The running check is not counted: with 16 waiting, the 18th is refused.
  if (waiting_.size() >= CAPACITY) return false;
  waiting_.push_back(std::move(check));
  return true;
}

void PinQueue::start(Check check) {
  busy_ = true;
  check(Turn(std::make_shared<Turn::State>(Turn::State{this})));
}

void PinQueue::next() {
  busy_ = false;
  if (waiting_.empty()) return;
  auto check = std::move(waiting_.front());
  waiting_.pop_front();
  start(std::move(check));
}

}  // namespace qasirola::app
