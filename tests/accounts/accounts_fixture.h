#pragma once

#include <gtest/gtest.h>

#include "support/refusal.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/clock.h"
#include "store/context.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/pos_error.h"

namespace qasirola::accounts::testing {

using qasirola::testing::refusal;

inline std::string digestOf(const nlohmann::json& payload) { return store::sha256Hex(store::canonicalJson(payload)); }

// A shop with an owner, a manager and a cashier (inserted without PIN hashing) and a clock that
// moves one second at every reading, so records written one after another sort in that order.
// Rows that later modules write (sales, returns, settlements) are inserted here by plain SQL.
class AccountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = store::Database::create();
    owner = addUser("المالك", "owner");
    manager = addUser("المسير", "manager");
    cashier = addUser("الكاشير", "cashier");
  }

  store::Actor addUser(const std::string& name, const std::string& role) {
    store::Actor actor{store::newId(), name, role};
    db->run(
        "INSERT INTO users (id, name, role, pin_hash, pin_salt, active, created_at) VALUES (?, ?, ?, 'x', 'x', 1, ?)",
        store::Params::array({actor.id, name, role, tick()}));
    return actor;
  }

  store::DomainContext ctxFor(const store::Actor& actor, std::optional<store::Actor> approver = std::nullopt) {
    return {*db, actor, std::move(approver), [this] { return tick(); }};
  }

  std::string tick() {
    using namespace std::chrono;
    const sys_time<seconds> base = sys_days{year{2026} / 3 / 1} + hours{10};
    return store::toIso(base + seconds{seconds_++});
  }

  // A counter sale of `sessionId` (empty for a website order) with its payments {method, amount}.
  std::string insertSale(const std::string& sessionId, std::int64_t total, std::int64_t discount,
                         const std::vector<std::pair<std::string, std::int64_t>>& payments,
                         const std::string& channel = "shop") {
    const auto id = store::newId();
    db->run(R"(INSERT INTO sales (id, number, created_at, user_id, session_id, subtotal, discount, total, channel)
               VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?))",
            store::Params::array({id, ++saleNumber_, tick(), cashier.id,
                                  sessionId.empty() ? store::Value() : store::Value(sessionId), total + discount,
                                  discount, total, channel}));
    for (const auto& [method, amount] : payments) {
      db->run("INSERT INTO sale_payments (id, sale_id, method, amount) VALUES (?, ?, ?, ?)",
              store::Params::array({store::newId(), id, method, amount}));
    }
    return id;
  }

  void insertReturn(const std::string& saleId, const std::string& sessionId, std::int64_t total,
                    const std::string& method) {
    db->run(
        R"(INSERT INTO returns (id, number, sale_id, created_at, user_id, session_id, total, refund_method)
               VALUES (?, ?, ?, ?, ?, ?, ?, ?))",
        store::Params::array({store::newId(), ++returnNumber_, saleId, tick(), manager.id, sessionId, total, method}));
  }

  // A delivery-company settlement of one website order: positive received, negative paid back.
  void insertSettlement(const std::string& sessionId, std::int64_t amount, const std::string& method) {
    const auto saleId = insertSale("", 10000, 0, {{"cod", 10000}}, "online");
    const auto orderId = store::newId();
    db->run(R"(INSERT INTO online_orders (id, remote_order_id, sale_id, delivered_at, total, imported_at)
               VALUES (?, ?, ?, ?, 10000, ?))",
            store::Params::array({orderId, ++remoteOrder_, saleId, tick(), tick()}));
    db->run(R"(INSERT INTO online_settlements (id, online_order_id, batch_id, amount, method, session_id, created_at)
               VALUES (?, ?, ?, ?, ?, ?, ?))",
            store::Params::array({store::newId(), orderId, store::newId(), amount, method,
                                  method == "cash" ? store::Value(sessionId) : store::Value(), tick()}));
  }

  // What a credit sale leaves on a customer: a `sale` ledger row and the raised balance.
  void giveCredit(const std::string& customerId, std::int64_t amount) {
    db->run(R"(INSERT INTO customer_ledger (id, customer_id, kind, amount, user_id, created_at)
               VALUES (?, ?, 'sale', ?, ?, ?))",
            store::Params::array({store::newId(), customerId, amount, cashier.id, tick()}));
    db->run("UPDATE customers SET balance = balance + ? WHERE id = ?", store::Params::array({amount, customerId}));
  }

  std::vector<store::Row> journal() {
    return db->all("SELECT type, ref_id, user_id, digest FROM journal ORDER BY seq");
  }

  std::unique_ptr<store::Database> db;
  store::Actor owner, manager, cashier;

 private:
  std::int64_t seconds_ = 0;
  std::int64_t saleNumber_ = 0;
  std::int64_t returnNumber_ = 0;
  std::int64_t remoteOrder_ = 0;
};

}  // namespace qasirola::accounts::testing
