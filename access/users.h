#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/pin.h"
#include "store/context.h"

namespace qasirola::access {

inline constexpr const char* PIN_IN_USE = "هذا الرقم السري مستعمل من مستخدم آخر.";
inline constexpr const char* PIN_TAKEN_WHILE_SUSPENDED =
    "لا يمكن تفعيل هذا المستخدم: رقمه السري صار لمستخدم آخر. غيّر رقمه السري ثم فعّله.";

struct UserRecord {
  std::string id;
  std::string name;
  std::string role;
  bool active = true;
  std::string createdAt;
};

struct NewUserInput {
  std::string name;
  std::string role;
  std::string pin;
};

// A new user checked and hashed, ready to insert.
struct PreparedUser {
  std::string name;  // trimmed
  std::string role;
  PinHash pin;
  std::vector<std::string> displaced = {};  // suspended users who held the same PIN
};

// A suspended user's PIN is not compared when a PIN is chosen, so a new PIN may be the one a
// suspended user holds. That user's PIN is then cleared: it can no longer sign in with it, and
// reactivating him is refused until he gets a new PIN, so two active users never share one.
//   records = suspendedPinRecords(db)     executor
//   ids = displacedUsers(records, pin)    worker
//   clearDisplacedPins(db, ids)           executor, with the write of the new PIN
std::vector<PinRecord> suspendedPinRecords(store::Database& db);
std::vector<std::string> displacedUsers(std::span<const PinRecord> suspendedUsers, std::string_view pin);
// PosError PIN_IN_USE when one of them was reactivated since the comparison.
void clearDisplacedPins(store::Database& db, std::span<const std::string> userIds);

// Cashiers, then managers, then owners; by name within a role.
std::vector<UserRecord> listUsers(store::Database& db);

// Creating a user hashes the new PIN with every active user's salt, which is slow; the work is
// split so that the hashing can run on a worker and the reads and the insert on the executor:
//   records = activePinRecords(db)        executor
//   prepared = prepareUser(input, records) worker
//   insertUser(db, prepared)               executor
// createUser and addUser do all of it in one synchronous call.

// Checks the name and the PIN form, refuses a PIN an active user already has, hashes the PIN with
// a new salt and finds the suspended users it displaces. Needs no database.
PreparedUser prepareUser(const NewUserInput& input, std::span<const PinRecord> activeUsers,
                         std::span<const PinRecord> suspendedUsers = {});
UserRecord insertUser(store::Database& db, const PreparedUser& user);
// No permission check: used by shop setup and by addUser.
UserRecord createUser(store::Database& db, const NewUserInput& input);

// Checks the form and hashes with a new salt; nullopt when an active user other than `userId`
// already has this PIN, since the PIN alone says who signs in. Needs no database (worker).
std::optional<PinHash> hashNewPin(std::string_view userId, std::string_view pin, std::span<const PinRecord> activeUsers);
// Stores a PIN hash for an existing user (executor).
void storeUserPin(store::Database& db, std::string_view userId, const PinHash& pin);
// hashNewPin and storeUserPin in one synchronous call; PosError PIN_IN_USE when the PIN is taken.
void setUserPin(store::Database& db, std::string_view userId, std::string_view pin);

// Requires `users`; journals user_create.
UserRecord addUser(const store::DomainContext& ctx, const NewUserInput& input);
UserRecord addPreparedUser(const store::DomainContext& ctx, const PreparedUser& user);

// Requires `users`; nobody changes his own state, the last active owner stays active, and a user
// whose PIN was displaced is reactivated only after a new PIN (PIN_TAKEN_WHILE_SUSPENDED).
void setUserActive(const store::DomainContext& ctx, std::string_view userId, bool active);

// Requires `users` unless the user is the actor himself, and an existing user; journals user_pin.
// A PIN change is PIN entry as well: refused while PIN entry is locked, and a PIN another user
// holds counts as a wrong PIN, so that changing one's own PIN again and again cannot find the
// owner's outside the lock-out.
// Split like sign-in (instants in milliseconds since 1970-01-01 UTC):
//   requirePinChangeAllowed, lockedMessage         executor
//   hash = hashNewPin(userId, pin, records)         worker
//   acceptNewPin(ctx, hash, now)                    executor, outside any transaction
//   storeChangedPin(ctx, userId, hash)              executor
void requirePinChangeAllowed(const store::DomainContext& ctx, std::string_view userId);
void changeUserPin(const store::DomainContext& ctx, std::string_view userId, std::string_view pin, std::int64_t now);
// The new PIN's hash, unless PIN entry is locked (it may have locked meanwhile) or the PIN is taken,
// which is counted as a wrong PIN and refused with PIN_IN_USE.
const PinHash& acceptNewPin(const store::DomainContext& ctx, const std::optional<PinHash>& pin, std::int64_t now);
void storeChangedPin(const store::DomainContext& ctx, std::string_view userId, const PinHash& pin,
                     std::span<const std::string> displaced = {});

}  // namespace qasirola::access
