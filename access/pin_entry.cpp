/*
 * Puts the lock-out around the PIN comparison, which itself happens between the calls made here.
 * startPinEntry hands out records only while no lock runs, and finishSignIn takes the match, reads
 * the lock again and settles the counter. attemptSignIn chains these steps for callers that can
 * wait for the hashing.
 */
#include "access/pin_entry.h"

#include "access/lockout.h"

namespace qasirola::access {

PinEntryStart startPinEntry(store::Database& db, std::int64_t now) {
  const std::int64_t wait = pinWaitMs(db, now);
  // An attempt refused here is not counted, so trying during a lock does not lengthen it.
  if (wait > 0) return {pinWaitMessage(wait), {}};
  return {std::nullopt, activePinRecords(db)};
}

std::string wrongPinMessage(store::Database& db, std::int64_t now) {
  const std::int64_t lock = recordPinFailure(db, now);
  return lock > 0 ? pinWaitMessage(lock) : "رقم سري غير صحيح";
}

std::optional<std::string> lockedMessage(store::Database& db, std::int64_t now) {
  const std::int64_t wait = pinWaitMs(db, now);
  if (wait > 0) return pinWaitMessage(wait);
  return std::nullopt;
}

SignInResult finishSignIn(store::Database& db, const std::optional<store::Actor>& user, std::int64_t now) {
  if (!user) return {std::nullopt, wrongPinMessage(db, now)};
  if (auto locked = lockedMessage(db, now)) return {std::nullopt, std::move(*locked)};
  // Reached only with a match and no lock running, so the next wrong PIN counts as the first.
  clearPinFailures(db);
  return {user, {}};
}

SignInResult attemptSignIn(store::Database& db, std::string_view pin, std::int64_t now) {
  PinEntryStart start = startPinEntry(db, now);
  if (start.refusal) return {std::nullopt, *start.refusal};
  return finishSignIn(db, matchPin(start.records, pin), now);
}

}  // namespace qasirola::access
