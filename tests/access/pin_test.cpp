/*
 * Checks PINs from their format through hashing to finding the user they belong to. The format and
 * hash tests work on plain values, matchPin runs on records built in memory, and the lookup tests
 * change rows in the fixture's users table and search again. When several users share a PIN, the
 * first record in order must win.
 */
#include <gtest/gtest.h>

#include "access/pin.h"
#include "access/pin_entry.h"
#include "shop_fixture.h"
#include "store/pos_error.h"

namespace qasirola::access {
namespace {

using testing::ShopTest;

using PinLookupTest = ShopTest;

TEST(PinFormat, OnlyFourToEightAsciiDigits) {
  struct Case {
    const char* pin;
    bool ok;
  };
  // Digits of other scripts are refused too. The four Arabic-Indic ones take 8 bytes in UTF-8, so
  // a check of byte length alone would let them through.
  const Case cases[] = {
      {"0000", true},     {"00001234", true}, {"123", false},  {"123456789", false}, {"12a4", false},
      {"", false},        {" 1234", false},   {"12 34", false}, {"١٢٣٤", false},      {"１２３４", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isPinFormat(c.pin), c.ok) << c.pin;
    if (c.ok) {
      EXPECT_NO_THROW(checkPinFormat(c.pin)) << c.pin;
    } else {
      try {
        checkPinFormat(c.pin);
        ADD_FAILURE() << c.pin << " passed";
      } catch (const store::PosError& e) {
        EXPECT_STREQ(e.what(), "الرقم السري يجب أن يكون من 4 إلى 8 أرقام.");
        EXPECT_EQ(e.code(), "invalid");
      }
    }
  }
}

TEST(HashPin, IsPbkdf2Sha256With120000IterationsInPaddedBase64) {
  // A fixed salt makes the result repeatable, so a changed iteration count or encoding fails here
  // before it invalidates stored hashes.
  const PinHash known = hashPin("0042", "AAECAwQFBgcICQoLDA0ODw==");
  EXPECT_EQ(known.hash, "P4cngA5yTyWRu3RtgWtAbCKk86yjbFNv7IuGnX5WFsE=");
  EXPECT_EQ(known.salt, "AAECAwQFBgcICQoLDA0ODw==");

  const PinHash fresh = hashPin("0042");
  // The 32 bytes of a SHA-256 result become 44 characters in padded base64.
  EXPECT_EQ(fresh.hash.size(), 44u);
  EXPECT_EQ(fresh.salt.size(), 24u);
  EXPECT_NE(fresh.salt, known.salt);
  EXPECT_TRUE(pinMatches("0042", {"id", "n", "owner", fresh.hash, fresh.salt}));
  EXPECT_FALSE(pinMatches("0043", {"id", "n", "owner", fresh.hash, fresh.salt}));
}

TEST(MatchPin, SharedPinGivesTheFirstRecordInOrderAlsoWhenParallel) {
  const PinHash other = hashPin("1111");
  const PinHash shared = hashPin("2222");
  // The record with the unreadable salt comes before the real match, so it must be skipped without
  // ending the search. With two threads, "b" must still win even if a later match is found sooner.
  const std::vector<PinRecord> records = {
      {"a", "A", "owner", other.hash, other.salt},
      {"damaged", "D", "owner", shared.hash, "not base64!"},
      {"b", "B", "manager", shared.hash, shared.salt},
      {"c", "C", "cashier", shared.hash, shared.salt},
      {"d", "D", "cashier", shared.hash, shared.salt},
  };
  for (unsigned threads : {1u, 2u}) {
    const auto found = matchPin(records, "2222", threads);
    ASSERT_TRUE(found) << threads;
    EXPECT_EQ(found->id, "b") << threads;
    EXPECT_EQ(found->role, "manager");
  }
  EXPECT_FALSE(matchPin(records, "9999", 2));
  EXPECT_FALSE(matchPin({}, "2222"));
}

TEST_F(PinLookupTest, TwoActiveUsersSharingAPinSignTheFirstCreatedIn) {
  // Shared PINs are refused by every operation; a database from elsewhere may still hold one.
  db->run("UPDATE users SET (pin_hash, pin_salt) = (SELECT pin_hash, pin_salt FROM users WHERE id = ?) WHERE id = ?",
          store::Value::array({manager().id, cashier().id}));
  // Both lookups must agree on the manager. The cashier's old PIN finds nobody, because the update
  // replaced that hash.
  EXPECT_EQ(findUserByPin(*db, "2222")->id, manager().id);
  EXPECT_EQ(matchPin(activePinRecords(*db), "2222", 2)->id, manager().id);
  EXPECT_EQ(findUserByPin(*db, "3333"), std::nullopt);
}

TEST_F(PinLookupTest, SuspendedUserIsNotFoundByPin) {
  db->run("UPDATE users SET active = 0 WHERE id = ?", store::Value::array({manager().id}));
  EXPECT_EQ(findUserByPin(*db, "2222"), std::nullopt);
  EXPECT_EQ(findUserByPin(*db, "1111")->id, owner().id);
}

}  // namespace
}  // namespace qasirola::access
