#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/context.h"

namespace qasirola::store {
class Database;
}

namespace qasirola::access {

inline constexpr unsigned PIN_HASH_ITERATIONS = 120000;
inline constexpr std::size_t PIN_SALT_BYTES = 16;

// Base64 of the 32-byte PBKDF2 output (44 characters) and of its salt (24 characters).
struct PinHash {
  std::string hash;
  std::string salt;
};

// What the PIN comparison needs of one active user.
struct PinRecord {
  std::string id;
  std::string name;
  std::string role;
  std::string pinHash;
  std::string pinSalt;
};

// 4 to 8 ASCII decimal digits and nothing else.
bool isPinFormat(std::string_view pin);
// Throws PosError "الرقم السري يجب أن يكون من 4 إلى 8 أرقام." unless isPinFormat(pin).
void checkPinFormat(std::string_view pin);

// PBKDF2-HMAC-SHA256 of the PIN. Slow on purpose (tens of milliseconds): keep it off the shop
// executor and out of transactions.
PinHash hashPin(std::string_view pin);                         // with a new random salt
PinHash hashPin(std::string_view pin, std::string_view salt);  // with this base64 salt
// Whether `pin` hashes to the record's stored hash with the record's salt (constant-time compare).
bool pinMatches(std::string_view pin, const PinRecord& record);

// The active users in table order, for matchPin. Runs on the executor.
std::vector<PinRecord> activePinRecords(store::Database& db);
// The first record in table order whose PIN this is, or nullopt; nullopt at once, without hashing,
// for a PIN of the wrong form. Needs no database, so it may run on a worker; up to `threads`
// threads share the hashing.
std::optional<store::Actor> matchPin(std::span<const PinRecord> records, std::string_view pin,
                                     unsigned threads = 2);
// activePinRecords and matchPin in one synchronous call.
std::optional<store::Actor> findUserByPin(store::Database& db, std::string_view pin);

}  // namespace qasirola::access
