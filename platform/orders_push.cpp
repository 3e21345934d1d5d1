/*
 * Sends queued orders from the outbox to the platform, oldest first, and records how each attempt
 * ended. Database work goes through onShop, while the requests run between those calls. An order
 * leaves the pending state when it is accepted, refused for its content or unreadable; other
 * failures keep it pending and end the pass.
 */
#include <string>
#include <vector>

#include "platform/sync_client.h"
#include "store/database.h"

namespace qasirola::platform {
namespace {

using store::Params;

constexpr int ORDERS_PER_PASS = 50;

struct QueuedOrder {
  std::string id;
  std::string payload;
};

// What the platform receives of a stored delivery order: the totals kept for local display stay here.
Json sentFields(const Json& payload) {
  // Keys of the first group are left out when absent, those of the second are sent as null.
  Json body = Json::object();
  for (const char* key : {"id", "customer_name", "customer_phone", "items"}) {
    if (payload.contains(key)) body[key] = payload[key];
  }
  for (const char* key : {"address", "note", "city_id", "city_name", "delivery_price"}) {
    body[key] = payload.contains(key) ? payload[key] : Json(nullptr);
  }
  return body;
}

std::vector<QueuedOrder> pendingOrders(store::Database& db) {
  std::vector<QueuedOrder> orders;
  for (const auto& row : db.all("SELECT id, payload FROM outbox WHERE kind = 'order' AND state = 'pending' "
                                "ORDER BY created_at, rowid LIMIT ?",
                                Params::array({ORDERS_PER_PASS}))) {
    orders.push_back({row["id"].get<std::string>(), store::textOrEmpty(row["payload"])});
  }
  return orders;
}

// Counts the attempt and replaces the last error, so null clears it. A null result keeps the
// stored one, and a row no longer pending is left untouched.
void recordAttempt(store::Database& db, const std::string& id, std::string_view state, const Json& lastError,
                   const Json& result) {
  db.run(
      "UPDATE outbox SET state = ?, attempts = attempts + 1, last_error = ?, result = COALESCE(?, result) "
      "WHERE id = ? AND state = 'pending'",
      Params::array({state, lastError, result, id}));
}

}  // namespace

int SyncClient::pushOrders() {
  const auto orders = onShop(shop_, [](store::Database& db) { return pendingOrders(db); });
  const std::string bearer = token();
  // An order the platform accepts must still be in the vault after a crash, like a movement.
  if (!orders.empty()) shop_.persist();
  int sent = 0;
  for (const auto& order : orders) {
    // With exceptions off, broken text parses to a discarded value, which is no object and so is
    // marked failed below.
    const Json payload = Json::parse(order.payload, nullptr, false);
    if (!payload.is_object()) {
      onShop(shop_, [&](store::Database& db) {
        recordAttempt(db, order.id, "failed", "الطلب المحفوظ غير مقروء.", nullptr);
      });
      continue;
    }
    Json answer;
    try {
      answer = transport_.request("POST", "/orders", sentFields(payload), bearer);
    } catch (const SyncHttpError& e) {
      // A 422 concerns this order alone, so the loop moves on. Any other status leaves the order
      // pending for a later pass and stops this one; orders already sent stay done.
      const bool refused = e.status() == 422;
      onShop(shop_, [&](store::Database& db) {
        recordAttempt(db, order.id, refused ? "failed" : "pending", e.what(), nullptr);
      });
      if (refused) continue;
      throw;
    } catch (const std::exception& e) {
      onShop(shop_, [&](store::Database& db) { recordAttempt(db, order.id, "pending", e.what(), nullptr); });
      throw;
    }
    // Invalid UTF-8 is replaced because a throw here would leave an accepted order pending, to be
    // sent again.
    const std::string result = answer.dump(-1, ' ', false, Json::error_handler_t::replace);
    onShop(shop_, [&](store::Database& db) { recordAttempt(db, order.id, "done", nullptr, result); });
    ++sent;
  }
  return sent;
}

}  // namespace qasirola::platform
