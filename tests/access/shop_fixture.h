#pragma once

#include <gtest/gtest.h>

#include "support/refusal.h"

#include <memory>
#include <string>
#include <vector>

#include "access/users.h"
#include "store/context.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/pos_error.h"

namespace qasirola::access::testing {

using qasirola::testing::refusal;

// A shop with an owner (PIN 1111), a manager (2222) and a cashier (3333), created in that order.
// Hashing their PINs is slow, so the shop is built once and every test opens a copy of its image.
class ShopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!image().empty()) return;
    auto db = store::Database::create();
    users() = {
        createUser(*db, {"المالك", "owner", "1111"}),
        createUser(*db, {"المسير", "manager", "2222"}),
        createUser(*db, {"الكاشير", "cashier", "3333"}),
    };
    image() = db->snapshot().image;
  }

  void SetUp() override { db = store::Database::create(image()); }

  static store::Actor actorOf(const UserRecord& u) { return {u.id, u.name, u.role}; }
  static store::Actor owner() { return actorOf(users()[0]); }
  static store::Actor manager() { return actorOf(users()[1]); }
  static store::Actor cashier() { return actorOf(users()[2]); }

  store::DomainContext ctxFor(const store::Actor& actor, std::optional<store::Actor> approver = std::nullopt) {
    return {*db, actor, std::move(approver), [] { return std::string("2026-03-01T10:00:00.000Z"); }};
  }

  // A user whose PIN never matches, inserted without the cost of hashing.
  UserRecord insertUnhashed(const std::string& name, const std::string& role) {
    return insertUser(*db, {name, role, {"unused", "unused"}});
  }

  std::vector<store::Row> journal() {
    return db->all("SELECT type, ref_id, user_id, digest FROM journal ORDER BY seq");
  }
  static std::string digestOf(const nlohmann::json& payload) {
    return store::sha256Hex(store::canonicalJson(payload));
  }

  std::unique_ptr<store::Database> db;

 private:
  static std::vector<std::uint8_t>& image() {
    static std::vector<std::uint8_t> bytes;
    return bytes;
  }
  static std::vector<UserRecord>& users() {
    static std::vector<UserRecord> list;
    return list;
  }
};

}  // namespace qasirola::access::testing
