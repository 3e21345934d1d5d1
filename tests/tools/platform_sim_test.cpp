/*
 * Drives the simulated sync platform over real HTTP on the local machine and compares its answers
 * with the state the simulator object exposes directly. The fixture starts a new simulator for
 * each test and pairs one device, whose token the request helpers then send. Tests set up
 * products, stock or orders through the object, call the API as a till would, and often send the
 * same request twice to see that it counts once. The last tests switch on faults at a rate of 1.0,
 * so each fault appears with certainty, and check that normal service returns or that other paths
 * are spared.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform_sim.h"

namespace {

using nlohmann::json;
using qasirola::sim::FaultMode;
using qasirola::sim::FaultPlan;
using qasirola::sim::ItemKind;
using qasirola::sim::PlatformSim;
using qasirola::sim::SimProduct;

// Prefix of the calls a till makes. The simulator's own control calls live under "/__sim" and do
// not use it.
const std::string kRoot = "/api/pos-sync/v1";

// The price is in hundredths, while the API answers in whole units: 1001 here is sent as 10.01.
// Fields not set here keep the defaults of SimProduct, whose stock type is "tracked".
SimProduct productNamed(const std::string& name, std::int64_t price, std::int64_t stock) {
  SimProduct product;
  product.name = name;
  product.price = price;
  product.stockQuantity = stock;
  return product;
}

class PlatformSimTest : public testing::Test {
 protected:
  // The simulator must be running before pairing, because the client asks it for its port. The
  // code used here is spent, so a test about pairing has to issue another.
  void SetUp() override {
    sim.start();
    token = pair(sim.issuePairingCode())["token"].get<std::string>();
  }

  // Makes a new client for each request, so a connection dropped by one fault cannot affect the
  // next call. Five seconds are well above the one-second delay of the timeout fault, so only a
  // client with a shorter limit gives up on it.
  httplib::Client client() {
    httplib::Client c("127.0.0.1", sim.port());
    c.set_read_timeout(5, 0);
    return c;
  }

  // Sends no token, since pairing is how a device gets one. The body is returned whatever the
  // status, so callers judge success by its fields.
  json pair(const std::string& code) {
    auto res = client().Post(kRoot + "/pair", json{{"code", code}, {"device_name", "Caisse"}}.dump(), "application/json");
    EXPECT_TRUE(res);
    return json::parse(res->body);
  }

  // Takes the token as an argument so that a test can send a wrong one; the overload below uses
  // the fixture's.
  httplib::Result get(const std::string& path, const std::string& bearer) {
    return client().Get(kRoot + path, httplib::Headers{{"Authorization", "Bearer " + bearer}});
  }
  httplib::Result get(const std::string& path) { return get(path, token); }

  // An empty Result means that no answer came back, so a test that expects a lost answer has to
  // check it before reading the status.
  httplib::Result post(const std::string& path, const json& body) {
    return client().Post(kRoot + path, httplib::Headers{{"Authorization", "Bearer " + token}}, body.dump(),
                         "application/json");
  }

  // The id is what the platform recognises a movement by: the same id is a resend, a new one is a
  // new sale. A negative delta takes stock away.
  json movement(const std::string& id, std::int64_t productId, std::int64_t delta) {
    return json{{"id", id}, {"item", "product"}, {"remote_id", productId}, {"product_id", productId},
                {"delta", delta}, {"kind", "sale"}, {"created_at", "2026-12-14T10:00:00Z"}};
  }

  // GoogleTest builds a new fixture object for each test, so stock, records and the feed's
  // sequence start afresh.
  PlatformSim sim;
  std::string token;
};

TEST_F(PlatformSimTest, PairingCodeServesOnceAndEveryOtherCallNeedsAPairedToken) {
  const std::string code = sim.issuePairingCode();
  ASSERT_EQ(code.size(), 6u);
  // The first use succeeds and spends the code; the second attempt below sends the same one and
  // must get 400 with a message for the user.
  const json paired = pair(code);
  EXPECT_EQ(paired["token"].get<std::string>().size(), 64u);
  EXPECT_TRUE(paired["device_id"].is_number_integer());
  EXPECT_TRUE(paired["store"]["id"].is_number_integer());
  EXPECT_FALSE(paired["store"]["name"].get<std::string>().empty());

  auto reused = client().Post(kRoot + "/pair", json{{"code", code}}.dump(), "application/json");
  ASSERT_TRUE(reused);
  EXPECT_EQ(reused->status, 400);
  EXPECT_EQ(json::parse(reused->body)["message"], "رمز الربط غير صالح أو منتهي.");

  EXPECT_EQ(get("/cities")->status, 200);
  EXPECT_EQ(get("/cities", "not-a-token")->status, 401);
  // Leaves out the Authorization header altogether, a different case from the unknown token above,
  // yet with the same 401.
  auto bare = client().Get(kRoot + "/cities");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->status, 401);
  EXPECT_TRUE(json::parse(bare->body)["message"].is_string());

  // Withdraws the token SetUp obtained, so a call that worked a few lines earlier is now refused.
  sim.revokeTokens();
  EXPECT_EQ(get("/cities")->status, 401);
}

TEST_F(PlatformSimTest, AMovementIsAppliedOnceByItsId) {
  const auto product = sim.addProduct(productNamed("شاي", 1850, 5));
  SimProduct unlimited = productNamed("خدمة", 1000, 0);
  // Unlimited stock has no quantity to move, so a movement for this item is answered
  // "not_tracked".
  unlimited.stockType = "unlimited";
  const auto service = sim.addProduct(unlimited);

  // The entries are worked through in order against a stock of 5: m1 leaves 3 and m2 leaves -1.
  // Selling more than there is gets applied and marked oversold, not refused, because the sale has
  // already happened at the till. An unknown item fails alone and does not stop m4.
  const json batch{{"movements", {movement("m1", product, -2), movement("m2", product, -4),
                                  movement("m3", 999999, -1), movement("m4", service, -1)}}};
  auto first = post("/movements", batch);
  ASSERT_TRUE(first);
  const json results = json::parse(first->body)["results"];
  EXPECT_EQ(results[0]["status"], "applied");
  EXPECT_EQ(results[0]["stock_quantity"], 3);
  EXPECT_EQ(results[0]["oversold"], false);
  EXPECT_EQ(results[1]["status"], "applied");
  EXPECT_EQ(results[1]["stock_quantity"], -1);
  EXPECT_EQ(results[1]["oversold"], true);
  EXPECT_EQ(results[2]["status"], "unknown_item");
  EXPECT_EQ(results[3]["status"], "not_tracked");

  auto again = post("/movements", json{{"movements", {movement("m1", product, -2)}}});
  EXPECT_EQ(json::parse(again->body)["results"][0]["status"], "duplicate");
  // A duplicate reports the present stock of -1, not the 3 that m1 was answered with the first
  // time.
  EXPECT_EQ(json::parse(again->body)["results"][0]["stock_quantity"], -1);
  EXPECT_EQ(sim.stock(ItemKind::product, product)->quantity, -1);
  EXPECT_EQ(sim.appliedMovements().at("m1").timesReceived, 2);
  // An unknown item leaves no record, so its id does not count as applied.
  EXPECT_EQ(sim.appliedMovements().count("m3"), 0u);

  json tooMany = json::array();
  // The ids are new, so none could be passed over as a duplicate. The unchanged stock below shows
  // that a batch of 201 is refused as a whole and not cut down to a permitted size.
  for (int i = 0; i < 201; ++i) tooMany.push_back(movement("x" + std::to_string(i), product, -1));
  EXPECT_EQ(post("/movements", json{{"movements", tooMany}})->status, 422);
  EXPECT_EQ(sim.stock(ItemKind::product, product)->quantity, -1);
}

TEST_F(PlatformSimTest, StockFeedPagesByGrowingSequence) {
  const auto product = sim.addProduct(productNamed("صابون", 2500, 10));
  // Each change of stock adds one entry to the feed, giving sequences 1 to 5. Adding the product
  // itself adds none.
  for (int quantity = 1; quantity <= 5; ++quantity) sim.setStock(ItemKind::product, product, quantity, 1);

  std::int64_t after = 0;
  std::vector<std::int64_t> seqs;
  int pages = 0;
  // Reads as a till would: last_seq of one page is the after of the next, until has_more is false.
  // Five changes at two a page come as 2, 2 and 1, hence three pages.
  for (bool more = true; more; ++pages) {
    const json page = json::parse(get("/stock-feed?after=" + std::to_string(after) + "&limit=2")->body);
    for (const auto& change : page["changes"]) {
      seqs.push_back(change["seq"].get<std::int64_t>());
      EXPECT_EQ(change["item"], "product");
      EXPECT_EQ(change["id"], product);
      EXPECT_EQ(change["reserved_stock"], 1);
    }
    after = page["last_seq"].get<std::int64_t>();
    more = page["has_more"].get<bool>();
  }
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(seqs, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(after, sim.feedSeq());

  const json empty = json::parse(get("/stock-feed?after=5&limit=500")->body);
  EXPECT_TRUE(empty["changes"].empty());
  // An empty page still gives the last position, so a reader that stores it does not fall back to
  // the start.
  EXPECT_EQ(empty["last_seq"], 5);
  EXPECT_EQ(get("/stock-feed?after=-1")->status, 400);
}

TEST_F(PlatformSimTest, CatalogueCursorPagesThroughChangedProducts) {
  std::int64_t first = 0;
  for (int i = 0; i < 250; ++i) {
    const auto id = sim.addProduct(productNamed("منتج " + std::to_string(i), 1000 + i, i));
    // Remembers the oldest product. It is on the first page, so the test can later change
    // something the reader has already passed.
    if (i == 0) first = id;
  }
  const json page1 = json::parse(get("/catalog?limit=200")->body);
  EXPECT_EQ(page1["products"].size(), 200u);
  EXPECT_TRUE(page1["has_more"].get<bool>());
  // Products come in the order they were added, so index 1 is the one made with i = 1: price 1001
  // hundredths and a stock of 1.
  const json& sample = page1["products"][1];
  EXPECT_EQ(sample["price"], 10.01);
  EXPECT_EQ(sample["stock_type"], "tracked");
  EXPECT_EQ(sample["stock_quantity"], 1);

  const std::string cursor = page1["next_cursor"];
  // The cursor is passed back unread; the second page holds the remaining 250 - 200 = 50.
  const json page2 = json::parse(get("/catalog?limit=200&since=" + cursor)->body);
  EXPECT_EQ(page2["products"].size(), 50u);
  EXPECT_FALSE(page2["has_more"].get<bool>());

  SimProduct renamed = *sim.product(first);
  renamed.name = "اسم جديد";
  sim.updateProduct(first, renamed);
  // Continues from the end of the second page. Only the renamed product has changed since then, so
  // it comes back alone although it was on page one before.
  const json changed = json::parse(get("/catalog?limit=200&since=" + page2["next_cursor"].get<std::string>())->body);
  ASSERT_EQ(changed["products"].size(), 1u);
  EXPECT_EQ(changed["products"][0]["name"], "اسم جديد");
  EXPECT_EQ(get("/catalog?since=garbage")->status, 400);
}

TEST_F(PlatformSimTest, CostHandOffsAreResentUntilAcknowledged) {
  const auto product = sim.addProduct(productNamed("زيت", 8500, 3));
  sim.handOffCost(product, 6150);
  // A second cost for the same product does not replace the first: each hand-off has its own id
  // and waits for its own acknowledgement.
  sim.handOffCost(product, 6200);

  const json costs = json::parse(get("/catalog?limit=200")->body)["costs"];
  ASSERT_EQ(costs.size(), 2u);
  EXPECT_EQ(costs[0]["product_id"], product);
  EXPECT_EQ(costs[0]["cost"], 61.5);
  const std::int64_t firstHandoff = costs[0]["handoff_id"];
  EXPECT_GT(costs[1]["handoff_id"].get<std::int64_t>(), firstHandoff);

  // Reading alone does not settle a hand-off; a till that lost the answer gets both again.
  EXPECT_EQ(json::parse(get("/catalog?limit=200")->body)["costs"].size(), 2u);
  // Acknowledging the first id removes that hand-off and leaves the later one, whose cost of 6200
  // is sent as 62.
  const json partly = json::parse(get("/catalog?limit=200&cost_ack=" + std::to_string(firstHandoff))->body);
  ASSERT_EQ(partly["costs"].size(), 1u);
  EXPECT_EQ(partly["costs"][0]["cost"], 62);
  const json acked = json::parse(get("/catalog?limit=200&cost_ack=" + partly["costs"][0]["handoff_id"].dump())->body);
  EXPECT_TRUE(acked["costs"].empty());
  // Asks without an acknowledgement again, to show that the earlier one was remembered and did not
  // just filter that single answer.
  EXPECT_TRUE(json::parse(get("/catalog?limit=200")->body)["costs"].empty());
}

TEST_F(PlatformSimTest, DeliveryOrderIsPricedOnceAndAnsweredAgainOnResend) {
  SimProduct shirt = productNamed("قميص", 9900, 10);
  shirt.colors = {{0, "أزرق", 500, 4}};
  const auto shirtId = sim.addProduct(shirt);
  // The variant's id is read back from the simulator, because orders must name the id it is stored
  // under and not the 0 given above.
  const auto blue = sim.product(shirtId)->colors[0].id;

  // In these nested braces a list of pairs that begin with a string becomes a JSON object, and the
  // extra pair around it makes the array of one item. With a null delivery price the platform uses
  // the city's own.
  json order{{"id", "order-1"}, {"customer_name", "سعيد"}, {"customer_phone", "0612345678"},
             {"address", nullptr}, {"note", nullptr}, {"city_id", 2}, {"city_name", nullptr},
             {"delivery_price", nullptr},
             {"items", {{{"product_id", shirtId}, {"quantity", 2}, {"color_variant_id", blue}, {"size_variant_id", nullptr}}}}};
  const json first = json::parse(post("/orders", order)->body);
  EXPECT_EQ(first["total_price"], 243);  // 2 x 104 + Rabat's 35
  EXPECT_TRUE(first["order_id"].is_number_integer());
  // The same id must bring the same answer, total and order number included, without a second
  // order being made.
  EXPECT_EQ(json::parse(post("/orders", order)->body), first);
  EXPECT_EQ(sim.orders().at("order-1").timesReceived, 2);
  EXPECT_EQ(sim.orders().size(), 1u);

  order["id"] = "order-2";
  // Zero is a given price and not a missing one: the total is 2 x 104 = 208, without the city's
  // 35.
  order["delivery_price"] = 0;
  EXPECT_EQ(json::parse(post("/orders", order)->body)["total_price"], 208);

  json unknown = order;
  unknown["id"] = "order-3";
  unknown["items"][0]["product_id"] = 424242;
  auto refused = post("/orders", unknown);
  EXPECT_EQ(refused->status, 422);
  EXPECT_TRUE(json::parse(refused->body)["message"].is_string());
  json noPhone = order;
  noPhone["id"] = "order-4";
  noPhone["customer_phone"] = "";
  EXPECT_EQ(post("/orders", noPhone)->status, 422);
  // Both refused orders left nothing behind; only the first two ids are stored.
  EXPECT_EQ(sim.orders().size(), 2u);
}

TEST_F(PlatformSimTest, WebsiteOrdersAreOfferedUntilAppliedThroughReturnAndRedelivery) {
  SimProduct shirt = productNamed("قميص", 9900, 10);
  shirt.colors = {{0, "أزرق", 500, 4}};
  const auto shirtId = sim.addProduct(shirt);
  const auto blue = sim.product(shirtId)->colors[0].id;
  // Control calls carry no token and stand for what the shop does on the website.
  const auto admin = [&](const std::string& path, const json& body) {
    return client().Post("/__sim" + path, body.dump(), "application/json");
  };
  const auto offered = [&] { return json::parse(get("/online-orders")->body)["orders"]; };
  // An acknowledgement repeats order, cycle and action, since one order can be offered several
  // times and the answer has to reach the right offer.
  const auto ack = [&](const json& order, const std::string& status) {
    return post("/online-orders/ack", json{{"results", {{{"order_id", order["order_id"]}, {"cycle", order["cycle"]},
                                                          {"action", order["action"]}, {"status", status},
                                                          {"message", "سبب"}}}}});
  };

  const auto delivered = admin("/online-orders", {{"items", {{{"product_id", shirtId}, {"color_variant_id", blue}, {"quantity", 2}}}},
                                                  {"delivery_price", 30}, {"payment", "paid"}, {"customer_name", "سعيد"},
                                                  {"city", "الرباط"}});
  ASSERT_EQ(delivered->status, 200);
  const auto orderId = json::parse(delivered->body)["order_id"].get<std::int64_t>();
  const json first = offered();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]["order_id"], orderId);
  EXPECT_EQ(first[0]["cycle"], 1);
  EXPECT_EQ(first[0]["action"], "import");
  EXPECT_EQ(first[0]["total_price"], 238);  // 2 x 104 + 30
  EXPECT_EQ(first[0]["delivery_price"], 30);
  EXPECT_EQ(first[0]["payment"], "paid");
  EXPECT_EQ(first[0]["items"][0]["list_price"], 104);
  EXPECT_EQ(first[0]["items"][0]["line_total"], 208);
  EXPECT_EQ(first[0]["items"][0]["color_variant_id"], blue);
  EXPECT_TRUE(first[0]["items"][0]["size_variant_id"].is_null());
  EXPECT_TRUE(first[0]["delivered_at"].is_string());

  // A failed order comes again; an applied one no more.
  EXPECT_EQ(ack(first[0], "failed")->status, 200);
  // "failed" is recorded but does not settle the offer, so the till gets another try.
  EXPECT_EQ(offered().size(), 1u);
  ack(first[0], "applied");
  EXPECT_TRUE(offered().empty());

  // Cancelling a delivered order makes a second offer with the action "reverse". It stays in cycle
  // 1 because it undoes that delivery.
  ASSERT_EQ(admin("/online-orders/reverse", {{"order_id", orderId}, {"status", "cancelled"}})->status, 200);
  const json reversal = offered();
  ASSERT_EQ(reversal.size(), 1u);
  EXPECT_EQ(reversal[0]["action"], "reverse");
  EXPECT_EQ(reversal[0]["status"], "cancelled");
  EXPECT_EQ(reversal[0]["cycle"], 1);
  ack(reversal[0], "applied");

  const auto again = admin("/online-orders/redeliver", {{"order_id", orderId}});
  ASSERT_EQ(again->status, 200);
  // Delivering again after the return opens a new cycle, so the till can tell this import from the
  // one it has already applied.
  EXPECT_EQ(json::parse(again->body)["cycle"], 2);
  const json second = offered();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0]["cycle"], 2);
  EXPECT_EQ(second[0]["action"], "import");

  const json shown = json::parse(client().Get("/__sim/online-orders")->body)["orders"];
  // Three records: the import and reversal of cycle 1 and the import of cycle 2. The first holds
  // two acknowledgements, the failed one and the applied one; the last has not been answered yet.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0]["acks"].size(), 2u);
  EXPECT_EQ(shown[0]["acks"][0]["message"], "سبب");
  EXPECT_EQ(shown[0]["applied"], true);
  EXPECT_EQ(shown[2]["applied"], false);

  // What a shop could not do, and an acknowledgement the platform cannot read.
  EXPECT_EQ(admin("/online-orders", {{"items", {{{"product_id", 424242}, {"quantity", 1}}}}})->status, 400);
  // The order was delivered again above and has not been returned since, so there is nothing to
  // redeliver.
  EXPECT_EQ(admin("/online-orders/redeliver", {{"order_id", orderId}})->status, 400);
  EXPECT_EQ(admin("/online-orders/reverse", {{"order_id", 1}})->status, 400);
  EXPECT_EQ(post("/online-orders/ack", json{{"results", {{{"order_id", "x"}}}}})->status, 422);
  // None of the refused calls added a record.
  EXPECT_EQ(sim.onlineRecords().size(), 3u);

  FaultPlan plan;
  plan.rate = 1.0;
  plan.modes = {FaultMode::server_error};
  plan.paths = {"/online-orders"};
  sim.setFaults(plan);
  EXPECT_EQ(get("/online-orders")->status, 503);
}

TEST_F(PlatformSimTest, CustomersAreKeptByRefOrNotOffered) {
  const json batch{{"customers", {{{"ref", 7}, {"phone", "0611111111"}, {"name", "ليلى"}, {"at", "2026-12-14T09:00:00Z"}, {"total", 4500}}}}};
  EXPECT_EQ(post("/customers", batch)->status, 200);
  EXPECT_EQ(post("/customers", batch)->status, 200);
  ASSERT_EQ(sim.customers().size(), 1u);
  // The resend is counted, but the record under ref 7 stays a single one and its total remains
  // 4500 instead of adding up to 9000.
  EXPECT_EQ(sim.customers().at(7).timesReceived, 2);
  EXPECT_EQ(sim.customers().at(7).total, 4500);

  // With the feature switched off the path answers 404, as on a platform that does not have it.
  sim.setCustomersOffered(false);
  EXPECT_EQ(post("/customers", batch)->status, 404);
}

// Each mode at rate 1.0 gives its fault; afterwards the platform behaves again.
TEST_F(PlatformSimTest, EachFaultModeProducesItsFault) {
  const auto product = sim.addProduct(productNamed("شاي", 1850, 10));
  // Fills the feed with sequences 1 to 4 for the duplicate case and leaves the stock at 13.
  for (int i = 0; i < 4; ++i) sim.setStock(ItemKind::product, product, 10 + i, 0);
  // Gives each movement a new id, so a send in one case is not taken for a resend of another.
  int movementCount = 0;
  const auto sendMovement = [&] {
    return post("/movements", json{{"movements", {movement("f" + std::to_string(++movementCount), product, -1)}}});
  };

  struct Case {
    FaultMode mode;
    std::function<void()> check;
  };
  // The order of the cases matters: drop expects that no movement has been applied yet, so it must
  // run before applied_then_dropped, which applies one.
  const std::vector<Case> cases{
      {FaultMode::timeout, [&] {
         // Needs its own client: its limit of 200 ms is below the 1000 ms delay set in the loop,
         // so it gives up first.
         httplib::Client impatient("127.0.0.1", sim.port());
         impatient.set_read_timeout(0, 200000);
         EXPECT_FALSE(impatient.Get(kRoot + "/cities", {{"Authorization", "Bearer " + token}}));
       }},
      {FaultMode::server_error, [&] { EXPECT_EQ(get("/cities")->status, 503); }},
      {FaultMode::unauthorized, [&] { EXPECT_EQ(get("/cities")->status, 401); }},
      {FaultMode::unprocessable, [&] {
         auto res = get("/cities");
         EXPECT_EQ(res->status, 422);
         EXPECT_TRUE(json::parse(res->body)["message"].is_string());
       }},
      {FaultMode::broken_json, [&] {
         auto res = get("/cities");
         EXPECT_EQ(res->status, 200);
         // With exceptions turned off, parse returns a discarded value for text that is not JSON,
         // which can be checked directly.
         EXPECT_TRUE(json::parse(res->body, nullptr, false).is_discarded());
       }},
      {FaultMode::drop, [&] {
         EXPECT_FALSE(sendMovement());
         EXPECT_TRUE(sim.appliedMovements().empty());
       }},
      {FaultMode::applied_then_dropped, [&] {
         auto res = sendMovement();
         // The till may see no answer at all or a server error. Either way it cannot tell that the
         // movement was applied, which is why it has to resend under the same id.
         EXPECT_TRUE(!res || res->status >= 500);
         EXPECT_EQ(sim.appliedMovements().size(), 1u);
       }},
      {FaultMode::duplicate, [&] {
         const json page = json::parse(get("/stock-feed?after=4&limit=500")->body);
         ASSERT_FALSE(page["changes"].empty());
         // A normal answer after 4 would begin above 4; this fault sends again what the reader has
         // already had.
         EXPECT_LE(page["changes"][0]["seq"].get<std::int64_t>(), 4);
       }},
      {FaultMode::slow, [&] { EXPECT_EQ(get("/cities")->status, 200); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(qasirola::sim::faultModeName(c.mode));
    FaultPlan plan;
    plan.rate = 1.0;
    plan.modes = {c.mode};
    plan.timeoutDelay = std::chrono::milliseconds(1000);
    plan.slowDelay = std::chrono::milliseconds(20);
    sim.setFaults(plan);
    c.check();
    // Cleared before the check below, which must meet the platform without faults.
    sim.clearFaults();
    EXPECT_EQ(get("/cities")->status, 200);  // a 401 fault leaves the token valid
  }

  // The movement applied before its answer was lost comes back as a duplicate, moved once.
  const std::string appliedId = sim.appliedMovements().begin()->first;
  auto resent = post("/movements", json{{"movements", {movement(appliedId, product, -1)}}});
  EXPECT_EQ(json::parse(resent->body)["results"][0]["status"], "duplicate");
  // The stock was 13 and one movement was applied, leaving 12. The dropped one never counted, and
  // the resend moved nothing.
  EXPECT_EQ(sim.stock(ItemKind::product, product)->quantity, 12);
}

TEST_F(PlatformSimTest, FaultsCanBeLimitedToOnePathAndSpareTheAdminCalls) {
  FaultPlan plan;
  plan.rate = 1.0;
  plan.modes = {FaultMode::server_error};
  plan.paths = {"/movements"};
  sim.setFaults(plan);
  EXPECT_EQ(post("/movements", json{{"movements", json::array()}})->status, 503);
  EXPECT_EQ(get("/cities")->status, 200);

  // With no paths listed, the fault applies to the API in general, yet the control call below
  // still answers 200, so a test can always steer the simulator.
  plan.paths.clear();
  sim.setFaults(plan);
  auto admin = client().Post("/__sim/pairing-code", "{}", "application/json");
  ASSERT_TRUE(admin);
  EXPECT_EQ(admin->status, 200);
  EXPECT_EQ(json::parse(admin->body)["code"].get<std::string>().size(), 6u);
  // Requests are counted by method and path, and the one that was answered with a fault is
  // included.
  EXPECT_EQ(sim.requestCounts().at("POST /movements"), 1);
}

}  // namespace
