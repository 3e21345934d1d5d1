#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/pin.h"
#include "store/context.h"

namespace qasirola::access {

// A PIN typed at the lock screen or in the approval dialog goes through three steps, so that the
// hashing can leave the executor:
//   start = startPinEntry(db, now)          executor: refused while locked, else the records
//   user = matchPin(start.records, pin)     worker
//   finishSignIn / finishApproval(…, user)  executor: counts the failure or clears the counter
// attemptSignIn and submitApprovalPin do all of it in one synchronous call.
struct PinEntryStart {
  std::optional<std::string> refusal;  // the waiting message while PIN entry is locked
  std::vector<PinRecord> records;      // the active users to compare with otherwise
};

// Instants are milliseconds since 1970-01-01 UTC.
PinEntryStart startPinEntry(store::Database& db, std::int64_t now);

// The signed-in user, or the message to show ("رقم سري غير صحيح" or the waiting message).
struct SignInResult {
  std::optional<store::Actor> actor;
  std::string error;
};

SignInResult finishSignIn(store::Database& db, const std::optional<store::Actor>& user, std::int64_t now);
SignInResult attemptSignIn(store::Database& db, std::string_view pin, std::int64_t now);

// The waiting message while PIN entry is locked. A match is accepted only when this is still none
// once the comparison is over: a lock may have started meanwhile.
std::optional<std::string> lockedMessage(store::Database& db, std::int64_t now);

// What a wrong PIN answers: counts it, and gives the waiting message when that starts a lock.
std::string wrongPinMessage(store::Database& db, std::int64_t now);

}  // namespace qasirola::access
