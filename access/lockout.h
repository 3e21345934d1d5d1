#pragma once

#include <cstdint>
#include <string>

namespace qasirola::store {
class Database;
}

namespace qasirola::access {

// Instants are milliseconds since 1970-01-01 UTC. The counter and the lock live in `sync_state`
// (keys pin_failures and pin_locked_until), so they survive a restart and are shared by the lock
// screen and the approval dialog.

// How long PIN entry is still refused; 0 when it is not.
std::int64_t pinWaitMs(store::Database& db, std::int64_t now);
// Counts one wrong PIN; returns the lock it starts in milliseconds (0 for the first four).
std::int64_t recordPinFailure(store::Database& db, std::int64_t now);
void clearPinFailures(store::Database& db);

// "محاولات كثيرة، انتظر {N} ثانية" with N the wait in whole seconds, rounded up.
std::string pinWaitMessage(std::int64_t waitMs);

}  // namespace qasirola::access
