/*
 * Hashes PINs and finds which user a typed PIN belongs to. Each user has his own salt, so a PIN
 * cannot be looked up by its hash: matchPin derives a hash per record until one fits, sharing the
 * records among threads. The records are read beforehand by activePinRecords, which keeps the
 * database out of the slow part.
 */
#include "access/pin.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <stdexcept>

#include "store/crypto.h"
#include "store/database.h"
#include "store/pos_error.h"

namespace qasirola::access {

namespace crypto = store::crypto;

namespace {

// Wipes a text that held derived PIN material when it goes out of scope.
struct WipedText {
  std::string text;
  ~WipedText() { crypto::cleanse(text.data(), text.size()); }
};

std::string derive(std::string_view pin, std::span<const std::uint8_t> salt) {
  const crypto::SecretKey key = crypto::pbkdf2Sha256(pin, salt, PIN_HASH_ITERATIONS);
  return crypto::base64Encode(key.bytes);
}

}  // namespace

bool isPinFormat(std::string_view pin) {
  if (pin.size() < 4 || pin.size() > 8) return false;
  // Compared as a character range, so that the locale has no say in what a digit is.
  return std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void checkPinFormat(std::string_view pin) {
  if (!isPinFormat(pin)) throw store::PosError("الرقم السري يجب أن يكون من 4 إلى 8 أرقام.");
}

PinHash hashPin(std::string_view pin) {
  // A new salt each time gives two users with equal PINs different hashes.
  const auto salt = crypto::randomArray<PIN_SALT_BYTES>();
  return {derive(pin, salt), crypto::base64Encode(salt)};
}

PinHash hashPin(std::string_view pin, std::string_view salt) {
  const auto bytes = crypto::base64Decode(salt);
  if (!bytes) throw std::invalid_argument("PIN salt is not base64");
  return {derive(pin, *bytes), std::string(salt)};
}

bool pinMatches(std::string_view pin, const PinRecord& record) {
  // A damaged salt must not lock everyone out: that user simply never matches.
  const auto salt = crypto::base64Decode(record.pinSalt);
  if (!salt) return false;
  const WipedText computed{derive(pin, *salt)};
  // The length test keeps the comparison inside both texts. It also makes an empty stored hash
  // match nothing, as the computed one has 44 characters.
  return computed.text.size() == record.pinHash.size() &&
         CRYPTO_memcmp(computed.text.data(), record.pinHash.data(), computed.text.size()) == 0;
}

std::vector<PinRecord> activePinRecords(store::Database& db) {
  std::vector<PinRecord> records;
  // The rowid order is the table order on which matchPin's choice of the first match rests.
  for (const auto& row :
       db.all("SELECT id, name, role, pin_hash, pin_salt FROM users WHERE active = 1 ORDER BY rowid")) {
    records.push_back({row["id"], row["name"], row["role"], row["pin_hash"], row["pin_salt"]});
  }
  return records;
}

std::optional<store::Actor> matchPin(std::span<const PinRecord> records, std::string_view pin, unsigned threads) {
  if (!isPinFormat(pin)) return std::nullopt;
  const std::size_t n = records.size();
  // Indices are claimed in increasing order and `first` only decreases, so every index below the
  // final `first` has been compared: the result is the first match in table order.
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> first{n};
  auto work = [&] {
    for (;;) {
      const std::size_t i = next.fetch_add(1);
      // An index at or past a known match cannot improve on it. Until there is a match `first` is
      // n, so the same test stops the thread at the end of the records.
      if (i >= first.load()) return;
      if (pinMatches(pin, records[i])) {
        std::size_t current = first.load();
        // A failed exchange reloads `current`, so the loop ends once this index or a smaller one
        // is stored. With matches at 5 and 2, 2 remains whichever thread stores first.
        while (i < current && !first.compare_exchange_weak(current, i)) {
        }
        return;
      }
    }
  };

  // The calling thread works too and is subtracted: 2 threads and 10 records give 1 helper, 1
  // record gives none. Taking n as 1 when it is 0 keeps the unsigned subtraction from wrapping.
  const std::size_t helpers = std::min<std::size_t>(std::max(threads, 1u), n == 0 ? 1 : n) - 1;
  std::vector<std::future<void>> futures;
  for (std::size_t h = 0; h < helpers; ++h) futures.push_back(std::async(std::launch::async, work));
  // An exception is held until every helper has finished, then rethrown, so a comparison that
  // failed is not reported as an unknown PIN. The first one caught is kept.
  std::exception_ptr failure;
  try {
    work();
  } catch (...) {
    failure = std::current_exception();
  }
  for (auto& f : futures) {
    try {
      f.get();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);

  const std::size_t found = first.load();
  if (found == n) return std::nullopt;
  return store::Actor{records[found].id, records[found].name, records[found].role};
}

std::optional<store::Actor> findUserByPin(store::Database& db, std::string_view pin) {
  // Tested before the query too, so that a malformed PIN reads no users.
  if (!isPinFormat(pin)) return std::nullopt;
  return matchPin(activePinRecords(db), pin);
}

}  // namespace qasirola::access
