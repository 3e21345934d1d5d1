/*
 * Checks how a till is linked to the platform, how the link is dropped, and what the status
 * reports about it. Pairing sends a code through a transport that records its requests, then
 * stores the answer in the sync_state table. The tests compare that whole table before and after,
 * so a key wrongly kept, lost or added shows up, and use the database version to tell whether, and
 * in how many transactions, something was written.
 */
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/direct_shop.h"
#include "platform/pairing.h"
#include "platform/sync_status.h"
#include "store/sync_state.h"
#include "support/refusal.h"

namespace qasirola::platform {
namespace {

using testing::DirectShop;

// Answers every request with `reply` (or throws what `reply` throws) and remembers the requests.
class RecordingTransport : public PlatformTransport {
 public:
  struct Request {
    std::string method;
    std::string path;
    std::optional<Json> body;
    std::string token;
  };

  // The reply is a function and not a value so that a case can throw from it, as a refused code or
  // a broken connection would.
  explicit RecordingTransport(std::function<Json()> reply) : reply_(std::move(reply)) {}

  Json request(std::string_view method, std::string_view path, const std::optional<Json>& body,
               std::string_view token) override {
    // Recorded before replying, so a request is remembered even when the reply throws.
    requests.push_back({std::string(method), std::string(path), body, std::string(token)});
    return reply_();
  }

  std::vector<Request> requests;

 private:
  std::function<Json()> reply_;
};

using State = std::map<std::string, std::string>;

// Reads the table into a map so two states can be compared in one step. A null value becomes
// "<null>", which keeps it apart from an empty text and from a missing key.
State allState(store::Database& db) {
  State state;
  for (const auto& row : db.all("SELECT key, value FROM sync_state")) {
    state[row["key"].get<std::string>()] = row["value"].is_string() ? row["value"].get<std::string>() : "<null>";
  }
  return state;
}

// What a till that was paired before and has worked since holds.
const State EARLIER = {
    {"base_url", "https://old.example"}, {"token", "old"},         {"device_id", "3"},
    {"catalog_cursor", "c-77"},          {"feed_seq", "912"},      {"customer_cursor", "41"},
    {"cost_ack", "5"},                   {"cost_ack_saved", "5"},  {"last_error", "HTTP 500"},
    {"wa_checked_at", "1700000000000"},  {"wa_bot", "1"},          {"wa_catalog_at", "1700000000001"},
    {"wa_summary_at", "1700000000002"},  {"cities", "{}"},         {"online_orders_error", "x"},
    {"pin_failures", "2"},
};

// Collects the pairs first and hands them over in one call.
void seed(store::Database& db, const State& state) {
  store::SyncStateWrites writes;
  for (const auto& [key, value] : state) writes.emplace_back(key, value);
  store::setSyncState(db, writes);
}

// Runs with ids given as numbers and as texts, since both must end up stored as text: 17 becomes
// "17" and "d-17" stays as it is. Starting from a till that was paired before shows which old
// values survive a new link.
TEST(PairingTest, TradesTheCodeAndReplacesTheLinkInOneTransaction) {
  struct Case {
    std::string label;
    Json answer;
    std::string deviceId;
    std::string storeId;
  };
  const std::vector<Case> cases = {
      {"numbers", {{"token", "tok-1"}, {"device_id", 17}, {"store", {{"id", 42}, {"name", "متجر النور"}}}}, "17",
       "42"},
      {"texts", {{"token", "tok-1"}, {"device_id", "d-17"}, {"store", {{"id", "s-42"}, {"name", "متجر النور"}}}},
       "d-17", "s-42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    DirectShop shop;
    seed(shop.db(), EARLIER);
    const auto versionBefore = shop.db().version();
    RecordingTransport transport([&] { return c.answer; });

    // The input is untidy on purpose: the address loses its spaces and trailing slashes, the code
    // its spaces, and a device name made of blanks falls back to "Caisse".
    pair(shop, transport, "  https://shop.example//  ", " 123-456 ", " \t ");

    ASSERT_EQ(transport.requests.size(), 1u);
    const auto& sent = transport.requests[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/pair");
    // The old token is still stored at this point but isn't sent; the code alone has to earn the
    // new one.
    EXPECT_EQ(sent.token, "");
    EXPECT_EQ(sent.body, (Json{{"code", "123-456"},
                               {"device_name", "Caisse"},
                               {"platform", "qasirola-pos"},
                               {"app_version", "0.2.0"}}));

    // Starts from the earlier state, so whatever isn't changed below must survive, such as the
    // customer cursor and the count of wrong PINs. The catalogue cursor and the last error are
    // dropped, and the feed position returns to "0".
    State expected = EARLIER;
    for (const char* gone : {"catalog_cursor", "last_error", "wa_checked_at", "wa_bot"}) expected.erase(gone);
    expected["base_url"] = "https://shop.example";
    expected["token"] = "tok-1";
    expected["device_id"] = c.deviceId;
    expected["device_name"] = "Caisse";
    expected["store_id"] = c.storeId;
    expected["store_name"] = "متجر النور";
    expected["feed_seq"] = "0";
    EXPECT_EQ(allState(shop.db()), expected);
    // One step in the version means one transaction, so a till can't be left with the new address
    // and the old token.
    EXPECT_EQ(shop.db().version(), versionBefore + 1);
  }
}

TEST(PairingTest, DeviceNameIsTrimmed) {
  DirectShop shop;
  RecordingTransport transport([] { return Json{{"token", "t"}, {"device_id", 1}, {"store", {{"id", 1}}}}; });
  pair(shop, transport, "http://10.0.0.5:8080", "1", "  Caisse 2 ");
  EXPECT_EQ(transport.requests.at(0).body->at("device_name"), "Caisse 2");
  EXPECT_EQ(store::getSyncState(shop.db(), "device_name"), "Caisse 2");
}

// A failed attempt must leave a working link as it was. Errors from the transport reach the caller
// with their type, text and status intact, while an answer without a usable token becomes a
// PosError. A token containing a line break is refused because it couldn't be sent as a header
// value.
TEST(PairingTest, AFailedPairingStoresNothing) {
  struct Case {
    std::string label;
    std::function<Json()> reply;
    std::function<void(const std::exception&)> check;
  };
  const std::vector<Case> cases = {
      {"code refused",
       []() -> Json { throw SyncHttpError("رمز الربط غير صالح", 404); },
       [](const std::exception& e) {
         const auto* http = dynamic_cast<const SyncHttpError*>(&e);
         ASSERT_NE(http, nullptr);
         EXPECT_STREQ(http->what(), "رمز الربط غير صالح");
         EXPECT_EQ(http->status(), 404);
       }},
      {"network down", []() -> Json { throw TransportError("تعذر الاتصال بالمنصة."); },
       [](const std::exception& e) { EXPECT_NE(dynamic_cast<const TransportError*>(&e), nullptr); }},
      {"no token in a 2xx answer", [] { return Json{{"device_id", 1}, {"store", {{"id", 1}}}}; },
       [](const std::exception& e) { EXPECT_NE(dynamic_cast<const store::PosError*>(&e), nullptr); }},
      {"empty token", [] { return Json{{"token", ""}}; },
       [](const std::exception& e) { EXPECT_NE(dynamic_cast<const store::PosError*>(&e), nullptr); }},
      {"token that is not a header value", [] { return Json{{"token", "a\r\nb"}}; },
       [](const std::exception& e) { EXPECT_NE(dynamic_cast<const store::PosError*>(&e), nullptr); }},
      {"token as a number", [] { return Json{{"token", 12}}; },
       [](const std::exception& e) { EXPECT_NE(dynamic_cast<const store::PosError*>(&e), nullptr); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    DirectShop shop;
    seed(shop.db(), EARLIER);
    const auto versionBefore = shop.db().version();
    RecordingTransport transport(c.reply);
    try {
      pair(shop, transport, "https://shop.example", "1", "Caisse");
      // Records the failure without leaving the test, so the state is still compared below.
      ADD_FAILURE() << "paired";
    } catch (const std::exception& e) {
      c.check(e);
    }
    EXPECT_EQ(allState(shop.db()), EARLIER);
    // An unchanged version shows more than equal contents: nothing was written and then put back.
    EXPECT_EQ(shop.db().version(), versionBefore);
  }
}

// Only http and https addresses with both slashes and a host are accepted. A port and a path are
// kept, and just the trailing slashes are removed.
TEST(PairingTest, AddressMustBeAWholeWebAddress) {
  EXPECT_EQ(normalisePlatformAddress("  https://shop.example/// "), "https://shop.example");
  EXPECT_EQ(normalisePlatformAddress("http://192.168.1.4:8000/base/"), "http://192.168.1.4:8000/base");
  for (const char* address : {"", "   ", "shop.example", "ftp://shop.example", "//shop.example", "https:/x"}) {
    SCOPED_TRACE(address);
    DirectShop shop;
    RecordingTransport transport([] { return Json{{"token", "t"}}; });
    const auto error = testing::refusal([&] { pair(shop, transport, address, "1", "Caisse"); });
    EXPECT_STREQ(error.what(), "أدخل رابط المنصة كاملاً (https://...).");
    // The address is checked before anything is sent or stored.
    EXPECT_TRUE(transport.requests.empty());
    EXPECT_TRUE(allState(shop.db()).empty());
  }
}

// Unpairing removes the token, the device id and the last error. The address, the names, the last
// sync time and the customer cursor remain.
TEST(PairingTest, UnpairingForgetsOnlyTheTokenAndKeepsTheFormerLinkVisible) {
  DirectShop shop;
  RecordingTransport transport(
      [] { return Json{{"token", "tok"}, {"device_id", 9}, {"store", {{"id", 4}, {"name", "متجر"}}}}; });
  pair(shop, transport, "https://shop.example", "1", "Caisse 1");
  // Added after pairing, so there is an error to clear and there are values whose survival can be
  // seen.
  store::setSyncState(shop.db(), {{"last_error", "HTTP 500"}, {"customer_cursor", "8"}, {"last_sync_at", "2026-01-02T03:04:05.000Z"}});
  State expected = allState(shop.db());

  unpair(shop.db());

  for (const char* gone : {"token", "device_id", "last_error"}) expected.erase(gone);
  EXPECT_EQ(allState(shop.db()), expected);
  const Json status = syncStatus(shop.db());
  // Being paired depends on the token, not on the address, which is why the former address can
  // still be shown.
  EXPECT_EQ(status["paired"], false);
  EXPECT_EQ(status["baseUrl"], "https://shop.example");
  EXPECT_EQ(status["storeName"], "متجر");
  EXPECT_EQ(status["deviceName"], "Caisse 1");
  EXPECT_EQ(status["lastSyncAt"], "2026-01-02T03:04:05.000Z");
  EXPECT_EQ(status["lastError"], nullptr);
}

// Texts that were never set are null and counts are 0, so a new till can be told apart from one
// that was unpaired.
TEST(SyncStatusTest, NeverPairedTillHasNullsAndZeros) {
  DirectShop shop;
  EXPECT_EQ(syncStatus(shop.db()), (Json{{"paired", false},
                                         {"baseUrl", nullptr},
                                         {"storeName", nullptr},
                                         {"deviceName", nullptr},
                                         {"lastSyncAt", nullptr},
                                         {"lastError", nullptr},
                                         {"pendingMovements", 0},
                                         {"openConflicts", 0},
                                         {"onlineError", nullptr}}));
}

// Two pending movements and one pending outbox order give 3. Movements marked "synced" or "local"
// and orders marked "done" or "failed" aren't waiting to be sent, so they don't count. A conflict
// is open while its `resolved_at` is null, which leaves c1.
TEST(SyncStatusTest, CountsPendingMovementsWithPendingOutboxRowsAndOpenConflicts) {
  DirectShop shop;
  auto& db = shop.db();
  const char* movement =
      "INSERT INTO stock_movements (id, item_key, product_id, delta, kind, created_at, sync_state) "
      "VALUES (?, 'p:1', '1', -1, 'sale', '2026-01-01T10:00:00.000Z', ?)";
  db.run(movement, Json::array({"m1", "pending"}));
  db.run(movement, Json::array({"m2", "pending"}));
  db.run(movement, Json::array({"m3", "synced"}));
  db.run(movement, Json::array({"m4", "local"}));
  const char* order =
      "INSERT INTO outbox (id, kind, payload, created_at, state) VALUES (?, 'order', '{}', "
      "'2026-01-01T10:00:00.000Z', ?)";
  db.run(order, Json::array({"o1", "pending"}));
  db.run(order, Json::array({"o2", "done"}));
  db.run(order, Json::array({"o3", "failed"}));
  const char* conflict =
      "INSERT INTO stock_conflicts (id, item_key, product_id, detected_at, local_qty, platform_available, "
      "resolved_at) VALUES (?, 'p:1', '1', '2026-01-01T10:00:00.000Z', -1, 0, ?)";
  db.run(conflict, Json::array({"c1", nullptr}));
  db.run(conflict, Json::array({"c2", "2026-01-01T11:00:00.000Z"}));
  // A token by itself is enough for the till to be reported as paired.
  store::setSyncState(db, {{"token", "t"}, {"online_orders_error", "طلب غير معروف"}});

  const Json status = syncStatus(db);
  EXPECT_EQ(status["paired"], true);
  EXPECT_EQ(status["pendingMovements"], 3);
  EXPECT_EQ(status["openConflicts"], 1);
  EXPECT_EQ(status["onlineError"], "طلب غير معروف");
}

}  // namespace
}  // namespace qasirola::platform
