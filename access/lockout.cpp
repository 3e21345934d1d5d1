/*
 * Slows down PIN guessing by turning a stored count of wrong PINs into growing waits.
 * recordPinFailure raises the count and stores when the lock ends, pinWaitMs compares that instant
 * with the caller's clock, and clearPinFailures drops both. An expired lock does not reset the
 * count, so the next failure locks again, for longer until the cap is reached.
 */
#include "access/lockout.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "store/database.h"
#include "store/sync_state.h"

namespace qasirola::access {

namespace {

constexpr const char* kFailures = "pin_failures";
constexpr const char* kLockedUntil = "pin_locked_until";

constexpr int kFreeFailures = 4;
constexpr std::int64_t kFirstLockMs = 30000;
constexpr std::int64_t kLongestLockMs = 900000;

std::optional<std::int64_t> readNumber(store::Database& db, const char* key) {
  const auto text = store::getSyncState(db, key);
  if (!text) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  // Text with anything after the number reads as absent, like a missing key.
  if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

// Failures 1 to 4 give 0, the 5th 30 s, the 6th 60 s, the 9th 480 s, the 10th and later 900 s.
std::int64_t lockFor(std::int64_t failures) {
  if (failures <= kFreeFailures) return 0;
  const std::int64_t doublings = failures - kFreeFailures - 1;
  if (doublings >= 5) return kLongestLockMs;  // 30 s × 2^5 already exceeds the cap
  return std::min(kLongestLockMs, kFirstLockMs << doublings);
}

}  // namespace

std::int64_t pinWaitMs(store::Database& db, std::int64_t now) {
  const auto until = readNumber(db, kLockedUntil);
  return until ? std::max<std::int64_t>(0, *until - now) : 0;
}

std::int64_t recordPinFailure(store::Database& db, std::int64_t now) {
  // The read and the write share a transaction so that two failures do not both start from the
  // same count.
  return db.tx([&] {
    const std::int64_t failures = readNumber(db, kFailures).value_or(0) + 1;
    const std::int64_t lock = lockFor(failures);
    store::setSyncState(db, {{kFailures, std::to_string(failures)},
                             {kLockedUntil, lock > 0 ? std::optional(std::to_string(now + lock)) : std::nullopt}});
    return lock;
  });
}

void clearPinFailures(store::Database& db) {
  // Skipping the write when there is nothing to clear keeps a plain sign-in from dirtying the shop.
  if (!store::getSyncState(db, kFailures) && !store::getSyncState(db, kLockedUntil)) return;
  store::setSyncState(db, {{kFailures, std::nullopt}, {kLockedUntil, std::nullopt}});
}

std::string pinWaitMessage(std::int64_t waitMs) {
  // 29001 ms shows as 30 seconds; rounding down would announce 0 during the last 999 ms.
  const std::int64_t seconds = (std::max<std::int64_t>(waitMs, 0) + 999) / 1000;
  return "محاولات كثيرة، انتظر " + std::to_string(seconds) + " ثانية";
}

}  // namespace qasirola::access
