/*
 * Lets tests run the real sync client without a network. A test queues the expected calls with
 * their answers, starts a pass on the client, then checks the recorded calls, the database rows
 * and the sync state. Queued answers are used up in the order they were added, and each test gets
 * a fresh script, shop and client. Products and sales are written through the same functions the
 * program uses, so the rows have the shape the sync code works on.
 */
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "access/users.h"
#include "direct_shop.h"
#include "catalog/stock_ledger.h"
#include "platform/product_upsert.h"
#include "platform/shop_access.h"
#include "platform/sync_client.h"
#include "platform/transport.h"
#include "store/context.h"
#include "store/database.h"
#include "store/sync_state.h"

namespace qasirola::platform::testing {

// Holds its own copies of the strings, because the views given to `request` may not outlive the
// call.
struct RecordedCall {
  std::string method;
  std::string path;
  std::optional<Json> body;
  std::string token;
};

// Answers the calls it was told to expect, in order, and records what it was sent. An unexpected
// call fails the test and the pass.
class ScriptedTransport : public PlatformTransport {
 public:
  using Handler = std::function<Json(const RecordedCall&)>;

  void expect(std::string method, std::string path, Json answer) {
    expectWith(std::move(method), std::move(path), [answer](const RecordedCall&) { return answer; });
  }
  void expectError(std::string method, std::string path, int status, std::string message) {
    // The error is thrown when the client reaches this call, not when it is queued, so the call is
    // recorded and used up like an answered one.
    expectWith(std::move(method), std::move(path), [=](const RecordedCall&) -> Json {
      throw SyncHttpError(message, status);
    });
  }
  void expectWith(std::string method, std::string path, Handler handler) {
    script.push_back({std::move(method), std::move(path), std::move(handler)});
  }

  Json request(std::string_view method, std::string_view path, const std::optional<Json>& body,
               std::string_view token) override {
    // Recorded before the script is looked at, so an unexpected call also shows up in `calls`.
    calls.push_back({std::string(method), std::string(path), body, std::string(token)});
    if (script.empty()) {
      // Marks the test as failed even if the client catches the exception thrown next.
      ADD_FAILURE() << "unexpected call " << method << " " << path;
      throw TransportError("unexpected call");
    }
    // Taken out of the queue before the handler runs, so a handler may queue further calls.
    auto next = std::move(script.front());
    script.pop_front();
    // A mismatch only fails the test; the handler still answers, and the pass goes on.
    EXPECT_EQ(next.method + " " + next.path, std::string(method) + " " + std::string(path));
    return next.handler(calls.back());
  }

  struct Expected {
    std::string method;
    std::string path;
    Handler handler;
  };
  // Nothing checks for leftovers by itself: a test that needs every call made must expect this to
  // be empty.
  std::deque<Expected> script;
  std::vector<RecordedCall> calls;
};

inline Json emptyCatalog() { return {{"products", Json::array()}, {"has_more", false}}; }
inline Json emptyFeed(std::int64_t lastSeq = 0) {
  return {{"changes", Json::array()}, {"last_seq", lastSeq}, {"has_more", false}};
}

// A paired shop with an owner, a platform and a client for one pass.
class PassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto user = access::insertUser(db(), {"المالك", "owner", {"unused", "unused"}});
    owner = {user.id, user.name, user.role};
    store::setSyncState(db(), {{"token", "tok"}, {"device_id", "7"}, {"feed_seq", "0"}});
  }

  store::Database& db() { return shop.db(); }
  store::DomainContext ctx() { return {db(), owner, std::nullopt, {}}; }

  // A platform product (no variants unless given) taken in as the catalogue pull would.
  std::string linkedProduct(std::int64_t remoteId, Json fields = Json::object()) {
    Json product = {{"id", remoteId}, {"name", "منتج " + std::to_string(remoteId)}, {"price", 10},
                    {"stock_quantity", 0}};
    // Given fields replace the defaults above. A second call with the same id sends the product
    // again as an update.
    product.update(fields);
    EXPECT_TRUE(upsertProduct(db(), product));
    return db().value("SELECT id FROM products WHERE remote_id = ?", Json::array({remoteId})).get<std::string>();
  }
  std::string variantOf(std::string_view kind, std::int64_t remoteId) {
    return db().value("SELECT id FROM variants WHERE kind = ? AND remote_id = ?", Json::array({kind, remoteId}))
        .get<std::string>();
  }
  // A counter sale of `units` written through the stock ledger.
  std::string sell(const std::string& productId, std::int64_t units,
                   std::optional<std::string> variantId = std::nullopt) {
    // Movements are signed, so a sale of 2 is written as -2.
    return *catalog::applyMovement(ctx(), {productId, std::move(variantId), -units, "sale"});
  }
  std::int64_t number(const std::string& sql, const Json& params = nullptr) {
    return store::integerOrZero(db().value(sql, params));
  }
  std::optional<std::string> state(std::string_view key) { return store::getSyncState(db(), key); }

  qasirola::testing::DirectShop shop;
  ScriptedTransport transport;
  // Built from the shop and the transport, so it must stay declared after both.
  SyncClient client{shop, transport};
  store::Actor owner;
};

}  // namespace qasirola::platform::testing
