/*
 * Runs the queue with callbacks that either keep their turn or end it at once, and records the
 * order in which they ran.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/pin_queue.h"

namespace qasirola::app {
namespace {

TEST(PinQueue, RunsOneCheckAtATimeInOrderAndRefusesBeyondItsCapacity) {
  PinQueue queue;
  std::vector<std::string> ran;
  std::optional<PinQueue::Turn> held;
  // Keeps the turn in held, so the queue stays busy until the test ends it.
  const auto holding = [&](std::string name) {
    return [&, name](PinQueue::Turn turn) {
      ran.push_back(name);
      held = turn;
    };
  };
  const auto quick = [&](std::string name) {
    return [&, name](PinQueue::Turn turn) {
      ran.push_back(name);
      turn.end();
    };
  };

  EXPECT_TRUE(queue.enqueue(holding("a")));
  // The running "a" takes no waiting place, so CAPACITY more still fit.
  for (std::size_t i = 0; i < PinQueue::CAPACITY; ++i) EXPECT_TRUE(queue.enqueue(quick("w")));
  EXPECT_FALSE(queue.enqueue(quick("refused")));
  EXPECT_EQ(ran, std::vector<std::string>{"a"});

  // Ending the turn lets the waiting checks run in turn; ending it again changes nothing.
  ASSERT_TRUE(held);
  const auto turn = *held;
  held.reset();
  turn.end();
  turn.end();
  // "a" plus the waiting checks; the refused one never ran.
  EXPECT_EQ(ran.size(), 1 + PinQueue::CAPACITY);
  EXPECT_FALSE(queue.busy());

  EXPECT_TRUE(queue.enqueue(holding("b")));
  EXPECT_TRUE(queue.enqueue(quick("c")));
  EXPECT_EQ(ran.back(), "b");
  held->end();
  EXPECT_EQ(ran.back(), "c");
}

}  // namespace
}  // namespace qasirola::app
