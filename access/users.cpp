/*
 * Manages the user accounts and keeps a chosen PIN from belonging to two active users. Slow
 * comparisons and hashing work on records read earlier, and the writes follow in a transaction
 * that checks again whether a displaced user came back. Functions taking a DomainContext check
 * permissions and write the journal, and build on those taking only a Database, which do neither.
 * A PIN change also goes through the shared lock-out, while creating a user does not.
 */
#include "access/users.h"

#include <cstdint>

#include "access/lockout.h"
#include "access/permissions.h"
#include "store/clock.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::access {

using store::Value;

namespace {

void requireUserExists(store::Database& db, std::string_view userId) {
  if (db.value("SELECT 1 FROM users WHERE id = ?", Value::array({userId})).is_null()) {
    throw store::PosError("المستخدم غير موجود.");
  }
}

}  // namespace

std::vector<UserRecord> listUsers(store::Database& db) {
  std::vector<UserRecord> users;
  // The roles sort as text, which happens to give cashier, manager, owner; a renamed role would
  // move in the list.
  for (const auto& row : db.all("SELECT id, name, role, active, created_at FROM users ORDER BY role, name")) {
    users.push_back({row["id"], row["name"], row["role"], row["active"].get<std::int64_t>() != 0, row["created_at"]});
  }
  return users;
}

std::vector<PinRecord> suspendedPinRecords(store::Database& db) {
  std::vector<PinRecord> records;
  // A cleared PIN is left out: it can match nothing and would only cost a derivation.
  for (const auto& row : db.all(
           "SELECT id, name, role, pin_hash, pin_salt FROM users WHERE active = 0 AND pin_hash <> '' ORDER BY rowid")) {
    records.push_back({row["id"], row["name"], row["role"], row["pin_hash"], row["pin_salt"]});
  }
  return records;
}

std::vector<std::string> displacedUsers(std::span<const PinRecord> suspendedUsers, std::string_view pin) {
  std::vector<std::string> ids;
  if (!isPinFormat(pin)) return ids;
  // Does not stop at the first match, so each suspended holder of the PIN is reported.
  for (const auto& record : suspendedUsers) {
    if (pinMatches(pin, record)) ids.push_back(record.id);
  }
  return ids;
}

// Opens no transaction itself and must run inside the caller's: a throw at the second id then also
// takes back the clearing of the first.
void clearDisplacedPins(store::Database& db, std::span<const std::string> userIds) {
  for (const auto& id : userIds) {
    // Reactivated since the PINs were compared: he holds the PIN again.
    if (db.value("SELECT active FROM users WHERE id = ?", Value::array({id})) == 1) throw store::PosError(PIN_IN_USE);
    // The empty hash matches no PIN.
    db.run("UPDATE users SET pin_hash = '' WHERE id = ?", Value::array({id}));
  }
}

PreparedUser prepareUser(const NewUserInput& input, std::span<const PinRecord> activeUsers,
                         std::span<const PinRecord> suspendedUsers) {
  std::string name(store::trimText(input.name));
  if (name.empty()) throw store::PosError("اسم المستخدم مطلوب.");
  // Has to precede matchPin, which answers nullopt for a malformed PIN as well; that would read as
  // a free PIN below.
  checkPinFormat(input.pin);
  if (matchPin(activeUsers, input.pin)) throw store::PosError(PIN_IN_USE);
  // With 5 active and 2 suspended users a free PIN costs up to 8 derivations: 5 to compare, 1 to
  // hash and 2 to find the displaced.
  return {std::move(name), input.role, hashPin(input.pin), displacedUsers(suspendedUsers, input.pin)};
}

UserRecord insertUser(store::Database& db, const PreparedUser& user) {
  UserRecord record{store::newId(), user.name, user.role, true, store::nowIso()};
  db.tx([&] {
    db.run(
        "INSERT INTO users (id, name, role, pin_hash, pin_salt, active, created_at) VALUES (?, ?, ?, ?, ?, 1, ?)",
        Value::array({record.id, record.name, record.role, user.pin.hash, user.pin.salt, record.createdAt}));
    // Throws when a displaced user is active again, which abandons the insert above along with it.
    clearDisplacedPins(db, user.displaced);
  });
  return record;
}

UserRecord createUser(store::Database& db, const NewUserInput& input) {
  return insertUser(db, prepareUser(input, activePinRecords(db), suspendedPinRecords(db)));
}

std::optional<PinHash> hashNewPin(std::string_view userId, std::string_view pin, std::span<const PinRecord> activeUsers) {
  checkPinFormat(pin);
  // The user himself is left out, so he may choose the PIN he already has and simply gets a new
  // hash.
  std::vector<PinRecord> others;
  for (const auto& record : activeUsers) {
    if (record.id != userId) others.push_back(record);
  }
  if (matchPin(others, pin)) return std::nullopt;
  return hashPin(pin);
}

void storeUserPin(store::Database& db, std::string_view userId, const PinHash& pin) {
  db.tx([&] {
    requireUserExists(db, userId);
    db.run("UPDATE users SET pin_hash = ?, pin_salt = ? WHERE id = ?", Value::array({pin.hash, pin.salt, userId}));
  });
}

// Checks no permission, counts no failure and journals nothing; changeUserPin does these for a
// signed-in user.
void setUserPin(store::Database& db, std::string_view userId, std::string_view pin) {
  const auto hash = hashNewPin(userId, pin, activePinRecords(db));
  if (!hash) throw store::PosError(PIN_IN_USE);
  const auto displaced = displacedUsers(suspendedPinRecords(db), pin);
  db.tx([&] {
    // `displaced` may contain `userId` when he is suspended and gets his old PIN again; clearing
    // after the store would erase the new hash.
    clearDisplacedPins(db, displaced);
    storeUserPin(db, userId, *hash);
  });
}

UserRecord addUser(const store::DomainContext& ctx, const NewUserInput& input) {
  // Checked before the hashing so that a refusal is immediate. addPreparedUser checks again, as it
  // can be called directly with a user prepared elsewhere.
  requirePermission(ctx, "users");
  return addPreparedUser(ctx, prepareUser(input, activePinRecords(ctx.db), suspendedPinRecords(ctx.db)));
}

UserRecord addPreparedUser(const store::DomainContext& ctx, const PreparedUser& user) {
  requirePermission(ctx, "users");
  // The account and its journal entry share a transaction, so neither is stored without the other.
  return ctx.db.tx([&] {
    UserRecord record = insertUser(ctx.db, user);
    store::appendJournal(ctx, "user_create", record.id, {{"role", record.role}});
    return record;
  });
}

void setUserActive(const store::DomainContext& ctx, std::string_view userId, bool active) {
  requirePermission(ctx, "users");
  // Refuses both directions, although the message speaks only of stopping the account.
  if (userId == ctx.actor.id) throw store::PosError("لا يمكنك إيقاف حسابك.");
  auto& db = ctx.db;
  db.tx([&] {
    const Value role = db.value("SELECT role FROM users WHERE id = ?", Value::array({userId}));
    if (role.is_null()) throw store::PosError("المستخدم غير موجود.");
    // Counted in the same transaction as the update: with 2 active owners one can be stopped, and
    // the next attempt sees 1 and is refused.
    if (!active && role == "owner" &&
        db.value("SELECT COUNT(*) FROM users WHERE role = 'owner' AND active = 1").get<std::int64_t>() <= 1) {
      throw store::PosError("يجب أن يبقى مالك واحد نشط على الأقل.");
    }
    // An empty hash is what clearDisplacedPins leaves behind. Storing a new PIN fills it, and the
    // reactivation then passes.
    if (active && db.value("SELECT pin_hash FROM users WHERE id = ?", Value::array({userId})) == "") {
      throw store::PosError(PIN_TAKEN_WHILE_SUSPENDED);
    }
    db.run("UPDATE users SET active = ? WHERE id = ?", Value::array({active ? 1 : 0, userId}));
    store::appendJournal(ctx, "user_active", userId, {{"active", active}});
  });
}

void requirePinChangeAllowed(const store::DomainContext& ctx, std::string_view userId) {
  if (userId != ctx.actor.id) requirePermission(ctx, "users");
  requireUserExists(ctx.db, userId);
}

void changeUserPin(const store::DomainContext& ctx, std::string_view userId, std::string_view pin, std::int64_t now) {
  requirePinChangeAllowed(ctx, userId);
  // Tested before the hashing, so a refusal during a lock costs no derivation.
  if (const auto wait = pinWaitMs(ctx.db, now); wait > 0) throw store::PosError(pinWaitMessage(wait));
  // A malformed PIN throws here and is not counted; a taken one gives nullopt, which acceptNewPin
  // counts.
  const auto hash = hashNewPin(userId, pin, activePinRecords(ctx.db));
  const auto displaced = displacedUsers(suspendedPinRecords(ctx.db), pin);
  storeChangedPin(ctx, userId, acceptNewPin(ctx, hash, now), displaced);
}

// The result refers into `pin`, so the caller must keep that optional alive while using it. A
// success leaves the failure counter alone: clearing it would let a user reset the count by
// switching to a free PIN between guesses.
const PinHash& acceptNewPin(const store::DomainContext& ctx, const std::optional<PinHash>& pin, std::int64_t now) {
  if (const auto wait = pinWaitMs(ctx.db, now); wait > 0) throw store::PosError(pinWaitMessage(wait));
  if (!pin) {
    // Inside a surrounding transaction the throw below would undo this count, and the lock would
    // never build up.
    recordPinFailure(ctx.db, now);
    throw store::PosError(PIN_IN_USE);
  }
  return *pin;
}

void storeChangedPin(const store::DomainContext& ctx, std::string_view userId, const PinHash& pin,
                     std::span<const std::string> displaced) {
  // Repeated because the hashing lies between the first check and this write, and the user may be
  // gone by now.
  requirePinChangeAllowed(ctx, userId);
  ctx.db.tx([&] {
    // Cleared first: a suspended user given back his own PIN keeps it.
    clearDisplacedPins(ctx.db, displaced);
    storeUserPin(ctx.db, userId, pin);
    store::appendJournal(ctx, "user_pin", userId, nlohmann::json::object());
  });
}

}  // namespace qasirola::access
