/*
 * Checks the lock that follows repeated wrong PINs: its length, its stored state and its effect on
 * sign-in. The tests drive it with explicit times, first through recordPinFailure directly and
 * then through attemptSignIn, and read the two sync state keys to see what was kept. An absent key
 * means no failures or no lock.
 */
#include <gtest/gtest.h>

#include "access/lockout.h"
#include "access/pin_entry.h"
#include "shop_fixture.h"
#include "store/sync_state.h"

namespace qasirola::access {
namespace {

using testing::ShopTest;

constexpr std::int64_t kNow = 1'770'000'000'000;  // an instant in 2026, in milliseconds

class LockoutTest : public ShopTest {
 protected:
  std::optional<std::string> state(const char* key) { return store::getSyncState(*db, key); }
};

TEST_F(LockoutTest, FourFailuresOnlyCountThenTheLockDoublesUpToFifteenMinutes) {
  // The fifth failure locks for 30,000 ms and each further one doubles it. The tenth would give
  // 960,000 and is held at 900,000.
  const std::int64_t expected[] = {0, 0, 0, 0, 30000, 60000, 120000, 240000, 480000, 900000, 900000, 900000};
  std::int64_t now = kNow;
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(recordPinFailure(*db, now), expected[i]) << "failure " << i + 1;
    EXPECT_EQ(state("pin_failures"), std::to_string(i + 1));
    if (expected[i] == 0) {
      EXPECT_EQ(state("pin_locked_until"), std::nullopt);
    } else {
      EXPECT_EQ(state("pin_locked_until"), std::to_string(now + expected[i]));
    }
    EXPECT_EQ(pinWaitMs(*db, now), expected[i]);
    // The step is longer than the longest lock of 900,000 ms, so each failure falls after the
    // previous lock has ended.
    now += 1'000'000;
  }
  clearPinFailures(*db);
  EXPECT_EQ(state("pin_failures"), std::nullopt);
  EXPECT_EQ(state("pin_locked_until"), std::nullopt);
}

// A key given without a value is deleted, while the other key in the same call is updated.
TEST_F(LockoutTest, SyncStateWritesAndDeletesKeysTogether) {
  store::setSyncState(*db, {{"a", "1"}, {"b", "2"}});
  store::setSyncState(*db, {{"a", std::nullopt}, {"b", "3"}});
  EXPECT_EQ(state("a"), std::nullopt);
  EXPECT_EQ(state("b"), "3");
}

TEST_F(LockoutTest, SignInIsRefusedWhileLockedAndClearsTheCounterAfterwards) {
  // Wrong PINs: the form check fails without hashing, but it still counts; one real comparison too.
  for (const char* wrong : {"12", "9999", "abcd", "123456789"}) {
    const auto r = attemptSignIn(*db, wrong, kNow);
    EXPECT_FALSE(r.actor);
    EXPECT_EQ(r.error, "رقم سري غير صحيح");
  }
  // Four failures are counted by now but start no wait; the next one does.
  EXPECT_EQ(pinWaitMs(*db, kNow), 0);
  EXPECT_EQ(attemptSignIn(*db, "12", kNow).error, "محاولات كثيرة، انتظر 30 ثانية");

  // While locked the right PIN is not even compared: there is nothing to compare it with.
  EXPECT_EQ(startPinEntry(*db, kNow + 1).records.size(), 0u);
  const auto locked = attemptSignIn(*db, "1111", kNow + 1);
  EXPECT_FALSE(locked.actor);
  EXPECT_EQ(locked.error, "محاولات كثيرة، انتظر 30 ثانية");
  // 999 ms remain, which round up to 1 second, so the message does not say 0 while the lock still
  // holds.
  EXPECT_EQ(attemptSignIn(*db, "1111", kNow + 29'001).error, "محاولات كثيرة، انتظر 1 ثانية");
  // Attempts made during the lock were not counted, or this would be above 5.
  EXPECT_EQ(state("pin_failures"), "5");

  const auto signedIn = attemptSignIn(*db, "1111", kNow + 30'000);
  ASSERT_TRUE(signedIn.actor);
  EXPECT_EQ(signedIn.actor->id, owner().id);
  EXPECT_EQ(signedIn.actor->role, "owner");
  EXPECT_EQ(signedIn.error, "");
  EXPECT_EQ(state("pin_failures"), std::nullopt);
  EXPECT_EQ(state("pin_locked_until"), std::nullopt);
}

TEST_F(LockoutTest, TheCounterKeepsGrowingAcrossLocks) {
  for (int i = 0; i < 5; ++i) attemptSignIn(*db, "12", kNow);
  // The first lock has just ended, but the counter was kept, so the sixth failure waits 60 seconds
  // instead of starting again at 30.
  const auto r = attemptSignIn(*db, "12", kNow + 30'000);
  EXPECT_EQ(r.error, "محاولات كثيرة، انتظر 60 ثانية");
  EXPECT_EQ(state("pin_failures"), "6");
}

TEST_F(LockoutTest, AQuietSignInLeavesTheShopClean) {
  // With no failures to clear, a successful sign-in must write nothing, which the unchanged
  // database version shows.
  const auto before = db->version();
  EXPECT_TRUE(attemptSignIn(*db, "1111", kNow).actor);
  EXPECT_EQ(db->version(), before);
}

}  // namespace
}  // namespace qasirola::access
