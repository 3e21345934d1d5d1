/*
 * Checks the step that fetches website orders, hands them one by one to a processor, saves the
 * shop and then posts the results back. A fake processor replaces the import and records what it
 * saw, while a scripted transport supplies the platform's answers. The tests follow three outcomes
 * through this path: the returned results, the acknowledgement sent and the online_orders_error
 * text kept in the sync state. The last test runs the same step over HTTP against a simulated
 * platform.
 */
#include "pass_fixture.h"

#include <algorithm>
#include <memory>

#include "platform/pairing.h"
#include "platform_sim.h"
#include "store/settings.h"

namespace qasirola::platform::testing {
namespace {

const std::string GET_ORDERS = "/online-orders";
const std::string ACK = "/online-orders/ack";

Json order(std::int64_t id, std::string action = "import", std::int64_t cycle = 1) {
  return {{"order_id", id}, {"cycle", cycle}, {"action", std::move(action)}};
}

// Stands in for the import: orders whose number is in `failing` fail with "رفض {number}".
struct FakeImport {
  std::vector<std::int64_t> failing;
  std::vector<std::int64_t> seen;
  // The shop's save count at the moment each order arrives, which shows whether a save slipped in
  // between two orders.
  std::vector<int> savesWhenSeen;
  const qasirola::testing::DirectShop* shop = nullptr;

  OnlineOrderResult operator()(const store::DomainContext& ctx, const Json& record) {
    EXPECT_EQ(ctx.actor.role, "owner");
    OnlineOrderResult result;
    result.orderId = record["order_id"].get<std::int64_t>();
    result.cycle = record.value("cycle", 1);
    result.action = record.value("action", "");
    seen.push_back(result.orderId);
    if (shop) savesWhenSeen.push_back(shop->persistCount);
    const bool fails = std::find(failing.begin(), failing.end(), result.orderId) != failing.end();
    result.status = fails ? "failed" : "applied";
    if (fails) result.message = "رفض " + std::to_string(result.orderId);
    return result;
  }
};

class OnlineOrdersPullTest : public PassTest {
 protected:
  void SetUp() override {
    PassTest::SetUp();
    fake->shop = &shop;
    // The lambda holds its own shared pointer to the same fake, so changes a test makes to failing
    // reach the processor already installed.
    client.useOnlineOrderProcessor([fake = fake](const store::DomainContext& ctx, const Json& record) {
      return (*fake)(ctx, record);
    });
  }

  std::shared_ptr<FakeImport> fake = std::make_shared<FakeImport>();
};

TEST_F(OnlineOrdersPullTest, ResultsAreAcknowledgedOnlyOnceSaved) {
  fake->failing = {12};
  // Order 11 comes twice, as an import and then as a reversal; both must run, in the order
  // received.
  transport.expect("GET", GET_ORDERS,
                   {{"orders", {order(11), order(12), order(11, "reverse"), order(13, "import", 2)}}});
  // Starts at -1 so that an acknowledgement that is never sent cannot pass for one sent before any
  // save. The expected value is 1: one save after all four orders, then the request.
  int savesAtAck = -1;
  transport.expectWith("POST", ACK, [&](const RecordedCall&) -> Json {
    savesAtAck = shop.persistCount;
    return {{"ok", true}};
  });
  const auto results = client.pullOnlineOrders();

  EXPECT_EQ(fake->seen, (std::vector<std::int64_t>{11, 12, 11, 13}));
  EXPECT_EQ(fake->savesWhenSeen, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(savesAtAck, 1);
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(client.lastOnline().size(), 4u);
  const Json sent = transport.calls.back().body->at("results");
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[1]["order_id"], 12);
  EXPECT_EQ(sent[1]["status"], "failed");
  EXPECT_EQ(sent[1]["message"], "رفض 12");
  EXPECT_EQ(sent[2]["action"], "reverse");
  EXPECT_EQ(sent[3]["cycle"], 2);
  EXPECT_EQ(sent[3]["status"], "applied");
  EXPECT_EQ(transport.calls.back().token, "tok");
  EXPECT_EQ(state("online_orders_error"), "رفض 12");
}

TEST_F(OnlineOrdersPullTest, TheStoredErrorIsTheFirstFailureAndGoesWhenNoneFails) {
  // Listed in the opposite order to the answer, so the expected 21 shows that the first failure in
  // order of arrival is the one stored.
  fake->failing = {22, 21};
  transport.expect("GET", GET_ORDERS, {{"orders", {order(20), order(21), order(22)}}});
  transport.expect("POST", ACK, Json::object());
  client.pullOnlineOrders();
  EXPECT_EQ(state("online_orders_error"), "رفض 21");

  fake->failing.clear();
  transport.expect("GET", GET_ORDERS, {{"orders", {order(21), order(22)}}});
  transport.expect("POST", ACK, Json::object());
  client.pullOnlineOrders();
  EXPECT_EQ(state("online_orders_error"), std::nullopt);

  // Nothing to take in: no save, no acknowledgement, and no error left.
  store::setSyncState(db(), {{"online_orders_error", "ancienne"}});
  transport.expect("GET", GET_ORDERS, Json::object());
  EXPECT_TRUE(client.pullOnlineOrders().empty());
  EXPECT_EQ(state("online_orders_error"), std::nullopt);
  EXPECT_EQ(shop.persistCount, 2);
  EXPECT_TRUE(transport.script.empty());
}

TEST_F(OnlineOrdersPullTest, FailuresAreKeptAsTheStepsErrorAndOnlyAnUnknownTokenPassesOn) {
  struct Case {
    std::string name;
    std::function<void()> script;
    std::optional<std::string> error;  // expected `online_orders_error`
    // True when the last request of the pull went to the acknowledgement address, whether or not
    // it was accepted.
    bool acked;
  };
  const auto withOrder = [this] { transport.expect("GET", GET_ORDERS, {{"orders", {order(5)}}}); };
  const std::vector<Case> cases = {
      {"not offered (404)", [this] { transport.expectError("GET", GET_ORDERS, 404, "Not Found"); }, "قديم", false},
      {"not offered (405)", [this] { transport.expectError("GET", GET_ORDERS, 405, "Not Allowed"); }, "قديم", false},
      {"platform error", [this] { transport.expectError("GET", GET_ORDERS, 503, "المنصة متوقفة"); },
       "المنصة متوقفة", false},
      {"network", [this] {
         transport.expectWith("GET", GET_ORDERS, [](const RecordedCall&) -> Json { throw TransportError("offline"); });
       }, "offline", false},
      {"unreadable answer", [this] { transport.expect("GET", GET_ORDERS, {{"orders", "x"}}); },
       "جواب المنصة عن طلبات الموقع غير مفهوم.", false},
      {"failed save", [this, withOrder] {
         // The order is fetched and processed but the save fails, so no acknowledgement may go
         // out; the save's own message becomes the stored error.
         withOrder();
         shop.persistFailure = "القرص ممتلئ";
       }, "القرص ممتلئ", false},
      {"refused acknowledgement", [this, withOrder] {
         withOrder();
         transport.expectError("POST", ACK, 500, "خطأ الخادم");
       }, "خطأ الخادم", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same old error with saving restored, since the failed-save case
    // leaves persistFailure set for the one after it.
    store::setSyncState(db(), {{"online_orders_error", "قديم"}});
    shop.persistFailure.reset();
    transport.calls.clear();
    c.script();
    EXPECT_NO_THROW(client.pullOnlineOrders());
    EXPECT_EQ(state("online_orders_error"), c.error);
    const bool acked = !transport.calls.empty() && transport.calls.back().path == ACK;
    EXPECT_EQ(acked, c.acked);
    EXPECT_TRUE(transport.script.empty());
  }

  // Unlike the failures above, a 401 has to reach the caller: in a full pass it leads to the token
  // being cleared.
  transport.expectError("GET", GET_ORDERS, 401, "انتهى الربط");
  EXPECT_THROW(client.pullOnlineOrders(), SyncHttpError);
}

TEST_F(OnlineOrdersPullTest, SwitchedOffTheStepAsksNothing) {
  transport.expect("GET", GET_ORDERS, {{"orders", {order(1)}}});
  transport.expect("POST", ACK, Json::object());
  client.pullOnlineOrders();
  ASSERT_EQ(client.lastOnline().size(), 1u);

  store::setSettings(db(), {{"online_orders", "0"}});
  transport.calls.clear();
  EXPECT_TRUE(client.pullOnlineOrders().empty());
  EXPECT_TRUE(client.lastOnline().empty());
  EXPECT_TRUE(transport.calls.empty());
}

TEST_F(OnlineOrdersPullTest, WithoutAnActiveOwnerEveryOrderFails) {
  db().run("UPDATE users SET active = 0");
  // The second record lacks a cycle and has a fractional id: its failed result still gets cycle 1
  // and order 9, cut down from 9.7 rather than rounded to 10.
  transport.expect("GET", GET_ORDERS, {{"orders", {order(8), {{"order_id", 9.7}, {"action", "reverse"}}}}});
  transport.expect("POST", ACK, Json::object());
  const auto results = client.pullOnlineOrders();
  // The processor expects an owner in its context, so without one it is not called and the client
  // builds the failed results itself.
  EXPECT_TRUE(fake->seen.empty());
  ASSERT_EQ(results.size(), 2u);
  for (const auto& result : results) {
    EXPECT_EQ(result.status, "failed");
    EXPECT_EQ(result.message, "لا يوجد مالك في البرنامج.");
  }
  EXPECT_EQ(results[1].orderId, 9);
  EXPECT_EQ(results[1].cycle, 1);
  EXPECT_EQ(results[1].action, "reverse");
  EXPECT_EQ(state("online_orders_error"), "لا يوجد مالك في البرنامج.");
}

// The whole pass: the website orders' step cannot fail it, except by a 401, and its results are
// counted.
TEST_F(OnlineOrdersPullTest, InAPassOnlyAnUnknownTokenFailsTheStep) {
  fake->failing = {3};
  transport.expect("GET", "/catalog?limit=200", emptyCatalog());
  transport.expect("GET", "/stock-feed?after=0&limit=500", emptyFeed());
  transport.expect("GET", GET_ORDERS, {{"orders", {order(1), order(2, "reverse"), order(3), order(4)}}});
  transport.expectError("POST", ACK, 502, "بوابة معطلة");
  transport.expect("GET", "/status", {{"features", {{"wa_bot", false}}}});
  const auto counts = client.syncOnce();
  ASSERT_TRUE(counts);
  // Orders 1 and 4 are imported, 2 is reversed and 3 fails. The counts hold although the
  // acknowledgement got a 502, whose text replaces the refusal of order 3 as the step's error
  // without touching last_error.
  EXPECT_EQ(counts->onlineImported, 2);
  EXPECT_EQ(counts->onlineReversed, 1);
  EXPECT_EQ(counts->onlineFailed, 1);
  EXPECT_EQ(state("online_orders_error"), "بوابة معطلة");
  EXPECT_EQ(state("last_error"), std::nullopt);

  transport.expect("GET", "/catalog?limit=200", emptyCatalog());
  transport.expect("GET", "/stock-feed?after=0&limit=500", emptyFeed());
  transport.expectError("GET", GET_ORDERS, 401, "انتهى الربط");
  EXPECT_THROW(client.syncOnce(), SyncHttpError);
  EXPECT_EQ(state("token"), std::nullopt);
  EXPECT_EQ(state("last_error"), "انتهى الربط");
}

// Over the wire with the stand-in platform: a failed order is offered again, an applied one no more.
TEST_F(OnlineOrdersPullTest, ThePlatformOffersAnOrderUntilItIsApplied) {
  sim::PlatformSim sim;
  sim.start();
  sim::SimProduct product;
  product.name = "قميص";
  // Prices here are in hundredths while the records carry whole units: 2 x 12000 + 3000 = 27000
  // arrives as 270.0, and the line alone as 240.0.
  product.price = 12000;
  product.stockQuantity = 5;
  const auto productId = sim.addProduct(product);
  sim::SimOnlineOrder delivered;
  sim::SimOnlineLine line;
  line.productId = productId;
  line.quantity = 2;
  delivered.lines = {line};
  delivered.deliveryPrice = 3000;
  const auto orderId = sim.deliverOnlineOrder(delivered);

  const auto wire = platformTransport(sim.baseUrl());
  // Pairing stores the simulator's token in the shop, which live needs before its first pull.
  pair(shop, *wire, sim.baseUrl(), sim.issuePairingCode(), "Caisse");
  SyncClient live(shop, *wire);
  live.useOnlineOrderProcessor([fake = fake](const store::DomainContext& ctx, const Json& record) {
    EXPECT_EQ(record["total_price"], 270.0);
    EXPECT_EQ(record["items"][0]["line_total"], 240.0);
    return (*fake)(ctx, record);
  });

  // Three pulls: the first fails, the second applies the same order, and the third must be offered
  // nothing, so seen holds the id twice rather than three times.
  fake->failing = {orderId};
  live.pullOnlineOrders();
  fake->failing.clear();
  live.pullOnlineOrders();
  live.pullOnlineOrders();

  EXPECT_EQ(fake->seen, (std::vector<std::int64_t>{orderId, orderId}));
  const auto records = sim.onlineRecords();
  ASSERT_EQ(records.size(), 1u);
  ASSERT_EQ(records[0].acks.size(), 2u);
  EXPECT_EQ(records[0].acks[0]["status"], "failed");
  EXPECT_EQ(records[0].acks[0]["message"], "رفض " + std::to_string(orderId));
  EXPECT_EQ(records[0].acks[1]["status"], "applied");
  EXPECT_EQ(state("online_orders_error"), std::nullopt);
}

}  // namespace
}  // namespace qasirola::platform::testing
