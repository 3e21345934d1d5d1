#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "access/pin.h"
#include "store/context.h"

namespace qasirola::access {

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
};

// Cashiers, then managers, then owners; by name within a role.
std::vector<UserRecord> listUsers(store::Database& db);

// Creating a user hashes the new PIN with every active user's salt, which is slow; the work is
// split so that the hashing can run on a worker and the reads and the insert on the executor:
//   records = activePinRecords(db)        executor
//   prepared = prepareUser(input, records) worker
//   insertUser(db, prepared)               executor
// createUser and addUser do all of it in one synchronous call.

// Checks the name and the PIN form, refuses a PIN an active user already has, hashes the PIN with
// a new salt. Needs no database.
PreparedUser prepareUser(const NewUserInput& input, std::span<const PinRecord> activeUsers);
UserRecord insertUser(store::Database& db, const PreparedUser& user);
// No permission check: used by shop setup and by addUser.
UserRecord createUser(store::Database& db, const NewUserInput& input);

// Checks the form and hashes with a new salt (worker).
PinHash newPinHash(std::string_view pin);
// Stores a PIN hash for an existing user (executor).
void storeUserPin(store::Database& db, std::string_view userId, const PinHash& pin);
void setUserPin(store::Database& db, std::string_view userId, std::string_view pin);

// Requires `users`; journals user_create.
UserRecord addUser(const store::DomainContext& ctx, const NewUserInput& input);
UserRecord addPreparedUser(const store::DomainContext& ctx, const PreparedUser& user);

// Requires `users`; nobody changes his own state, and the last active owner stays active.
void setUserActive(const store::DomainContext& ctx, std::string_view userId, bool active);

// Requires `users` unless the user is the actor himself; journals user_pin.
void requirePinChangeAllowed(const store::DomainContext& ctx, std::string_view userId);
void changeUserPin(const store::DomainContext& ctx, std::string_view userId, std::string_view pin);
void changeUserPinHashed(const store::DomainContext& ctx, std::string_view userId, const PinHash& pin);

}  // namespace qasirola::access
