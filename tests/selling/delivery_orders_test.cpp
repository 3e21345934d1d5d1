/*
 * Covers delivery orders from the cart to the outbox, where they wait to be sent to the platform.
 * createDeliveryOrder checks the request, turns local products and variants into platform ids, and
 * writes one outbox row with a journal entry. The tests then read the stored payload back, or
 * change the row's state by SQL to play the part of the sender, before listing or retrying.
 * Amounts are whole hundredths on the local side and decimals in the platform's own prices, so
 * 1050 is sent as 10.5.
 */
#include <functional>

#include "catalog/amounts.h"
#include "selling/delivery_orders.h"
#include "selling_fixture.h"

namespace qasirola::selling::testing {
namespace {

using store::Params;

// Two products known to the platform (one with a listed colour and a local-only size) and one
// that exists only here.
class DeliveryOrdersTest : public SellingTest {
 protected:
  void SetUp() override {
    SellingTest::SetUp();
    shirt = product({.name = "قميص", .price = 1500, .openingQty = 10});
    book = product({.name = "كتاب", .price = 4000, .openingQty = 10});
    local = product({.name = "خبز", .price = 200});
    red = variant(shirt, "color", "أحمر", 100);
    large = variant(shirt, "size", "كبير");
    // Only these three rows get a platform id. The bread and the large size stay without one,
    // which the refusal cases rely on.
    db->run("UPDATE products SET remote_id = 71 WHERE id = ?", Params::array({shirt}));
    db->run("UPDATE products SET remote_id = 72 WHERE id = ?", Params::array({book}));
    db->run("UPDATE variants SET remote_id = 501 WHERE id = ?", Params::array({red}));
  }

  // A valid request that the tests then alter. The spaces around the name and the separators in
  // the phone are there to be cleaned: "06 12-34.56" is stored as "06123456". Its goods come to 2
  // × 1500 + 4000 = 7000, and the city's listed price of 2500 brings the estimate to 9500.
  DeliveryOrderRequest request() {
    return {.customerName = "  سعاد  ",
            .customerPhone = "06 12-34.56",
            .cityId = 3,
            .deliveryEstimate = 2500,
            .lines = {line(shirt, 2), line(book)}};
  }
  nlohmann::json payload(const std::string& id) {
    return nlohmann::json::parse(db->value("SELECT payload FROM outbox WHERE id = ?", Params::array({id})).get<std::string>());
  }
  // Outbox rows, journal entries and stock movements.
  std::vector<std::int64_t> written() {
    return {count("SELECT count(*) FROM outbox"), count("SELECT count(*) FROM journal"),
            count("SELECT count(*) FROM stock_movements")};
  }

  std::string shirt, book, local, red, large;
};

TEST_F(DeliveryOrdersTest, QueuesTheOrderWithItsJournalEntryAndNothingElse) {
  const auto before = written();
  auto req = request();
  // The discount of 300 must leave no trace: red costs 1500 + 100 = 1600, so two still count as
  // 3200.
  req.lines[0].lineDiscount = 300;  // discounts never travel to the platform
  req.lines[0].colorId = red;
  req.address = "  حي السلام ";
  // A note of spaces only is the same as no note and is sent as null.
  req.note = "   ";
  const auto id = createDeliveryOrder(ctxFor(cashier), req);

  const auto row = *db->get("SELECT kind, state, attempts, user_id, result FROM outbox WHERE id = ?", Params::array({id}));
  EXPECT_EQ(row["kind"], "order");
  EXPECT_EQ(row["state"], "pending");
  EXPECT_EQ(row["attempts"], 0);
  EXPECT_EQ(row["user_id"], cashier.id);
  EXPECT_TRUE(row["result"].is_null());

  // The platform's ids stand in for the local ones, and a variant that was not chosen is an
  // explicit null.
  const nlohmann::json items = {
      {{"product_id", 71}, {"quantity", 2}, {"color_variant_id", 501}, {"size_variant_id", nullptr}},
      {{"product_id", 72}, {"quantity", 1}, {"color_variant_id", nullptr}, {"size_variant_id", nullptr}}};
  // With a city id the city name is null, and with no typed price delivery_price is null, though
  // the estimate still adds the listed 2500. item_count adds up quantities, 2 + 1 = 3, not lines.
  EXPECT_EQ(payload(id), (nlohmann::json{{"id", id},
                                         {"customer_name", "سعاد"},
                                         {"customer_phone", "06123456"},
                                         {"address", "حي السلام"},
                                         {"note", nullptr},
                                         {"city_id", 3},
                                         {"city_name", nullptr},
                                         {"delivery_price", nullptr},
                                         {"items", items},
                                         // 2 × 16 DH + 40 DH, plus the city's listed price
                                         {"estimate", 3200 + 4000 + 2500},
                                         {"item_count", 3}}));

  // The entry with the highest seq is the one just written, so this reads the order's own entry
  // and not one left by the fixture.
  const auto entry = *db->get("SELECT type, ref_id, user_id FROM journal ORDER BY seq DESC LIMIT 1");
  EXPECT_EQ(entry["type"], "platform_order");
  EXPECT_EQ(entry["ref_id"], id);
  EXPECT_EQ(entry["user_id"], cashier.id);
  expectJournalIntact();
  // One outbox row and one journal entry; no stock moves.
  EXPECT_EQ(written(), (std::vector<std::int64_t>{1, before[1] + 1, before[2]}));
}

// Several requests break two rules at once, and the message shows which is checked first: the name
// before the phone, the phone before the cart, the cart before the city.
TEST_F(DeliveryOrdersTest, RefusalsComeInOrderAndWriteNothing) {
  const auto withLines = [&](std::vector<CartLine> lines) {
    auto req = request();
    req.lines = std::move(lines);
    return req;
  };
  // Each request is built when its case runs, from a fresh copy of the valid one. An empty message
  // marks the case that is judged by its code, "forbidden", instead of by its text.
  const struct {
    std::function<DeliveryOrderRequest()> make;
    store::Actor actor;
    std::string message;
  } cases[] = {
      {[&] { return request(); }, {"x", "x", "stranger"}, ""},  // no `sell`
      {[&] { auto r = request(); r.customerName = " \u00a0 "; r.customerPhone = ""; return r; }, cashier,
       "اسم الزبون مطلوب لطلب التوصيل."},
      {[&] { auto r = request(); r.customerPhone = "+212 6-12-3"; r.lines = {}; return r; }, cashier,
       "رقم هاتف الزبون غير صالح."},
      {[&] { auto r = withLines({}); r.cityId = std::nullopt; return r; }, cashier, "السلة فارغة."},
      {[&] { return withLines({line(shirt), line(local)}); }, cashier, "«خبز» منتج محلي فقط: لا يمكن إرساله للمنصة."},
      {[&] {
         // The shirt itself is on the platform, but its large size is not, so the whole order is
         // refused instead of being sent without the size.
         auto r = request();
         r.lines[0].sizeId = large;
         return r;
       },
       cashier, "خيار «قميص» غير موجود في المنصة."},
      {[&] { auto r = request(); r.cityId = 0; r.cityName = "  "; return r; }, cashier, "اختر مدينة التوصيل أو اكتبها."},
      {[&] { auto r = request(); r.deliveryPrice = catalog::UNREADABLE_NUMBER; return r; }, cashier,
       "ثمن التوصيل غير صالح."},
  };
  const auto before = written();
  for (const auto& c : cases) {
    const auto error = refusal([&] { createDeliveryOrder(ctxFor(c.actor), c.make()); });
    if (c.message.empty()) {
      EXPECT_EQ(error.code(), "forbidden");
    } else {
      EXPECT_EQ(error.what(), c.message);
    }
  }
  // Equal counts in all three tables show that no refusal came after a partial write.
  EXPECT_EQ(written(), before);
}

// Each estimate starts from goods worth 7000. A typed 1050 gives 8050, and no price gives 7000 +
// 2500 = 9500. A negative city id counts as none, so the typed name is sent, and a price of -300
// becomes 0.
TEST_F(DeliveryOrdersTest, CityAndDeliveryPriceAsSent) {
  const struct {
    std::optional<std::int64_t> cityId;
    std::optional<std::string> cityName;
    std::optional<std::int64_t> price;
    nlohmann::json sentCity, sentCityName, sentPrice;
    std::int64_t estimate;
  } cases[] = {
      // A typed price, even 0, replaces the city's listed price.
      {3, "ignored", 0, 3, nullptr, 0.0, 7000},
      {3, std::nullopt, 1050, 3, nullptr, 10.5, 8050},
      // A typed city with no price lets the platform price it; the estimate adds the listed price.
      {std::nullopt, " أكادير ", std::nullopt, nullptr, "أكادير", nullptr, 9500},
      {-4, "فاس", -300, nullptr, "فاس", 0.0, 7000},
  };
  for (const auto& c : cases) {
    auto req = request();
    req.cityId = c.cityId;
    req.cityName = c.cityName;
    req.deliveryPrice = c.price;
    const auto sent = payload(createDeliveryOrder(ownerCtx(), req));
    EXPECT_EQ(sent["city_id"], c.sentCity);
    EXPECT_EQ(sent["city_name"], c.sentCityName);
    EXPECT_EQ(sent["delivery_price"], c.sentPrice);
    EXPECT_EQ(sent["estimate"], c.estimate);
  }
}

TEST_F(DeliveryOrdersTest, ListShowsThePlatformAnswerAndSurvivesDamagedRecords) {
  const auto sent = createDeliveryOrder(ownerCtx(), request());
  const auto waiting = createDeliveryOrder(ownerCtx(), request());
  // Plays the platform's answer. Its total of 97.46 is a decimal and must come back from the list
  // as 9746 hundredths.
  db->run(R"(UPDATE outbox SET state = 'done', attempts = 1, result = '{"order_id": 9001, "total_price": 97.46}'
             WHERE id = ?)",
          Params::array({sent}));
  db->run("UPDATE outbox SET attempts = 2, last_error = 'timeout' WHERE id = ?", Params::array({waiting}));
  // Two damaged orders and one row of another kind. The contact is dated 2030, so it would head
  // the list if rows were not filtered by kind.
  db->run(R"(INSERT INTO outbox (id, kind, payload, created_at, result) VALUES
             ('old', 'order', '{"customer_name": "قديم", "items": [{}, {}]}', '2020-01-01T00:00:00.000Z', 'not json'),
             ('broken', 'order', '[1', '2019-01-01T00:00:00.000Z', NULL),
             ('other', 'contact', '{}', '2030-01-01T00:00:00.000Z', NULL))");

  const auto list = listDeliveryOrders(*db);
  ASSERT_EQ(list.size(), 4u);
  // created_at comes from the clock, so it is copied from the result and not really tested; the
  // other fields are compared exactly.
  EXPECT_EQ(list[0], (store::Row{{"id", waiting},
                                 {"created_at", list[0]["created_at"]},
                                 {"state", "pending"},
                                 {"attempts", 2},
                                 {"last_error", "timeout"},
                                 {"customer_name", "سعاد"},
                                 {"customer_phone", "06123456"},
                                 {"items", 3},
                                 {"estimate", 9500},
                                 {"remote_order_id", nullptr},
                                 {"remote_total", nullptr}}));
  EXPECT_EQ(list[1]["id"], sent);
  EXPECT_EQ(list[1]["remote_order_id"], 9001);
  EXPECT_EQ(list[1]["remote_total"], 9746);
  // Records without the local fields, or that no longer read at all.
  EXPECT_EQ(list[2]["items"], 2);
  // The old payload has no estimate, which reads as 0, and no item_count, so the 2 above comes
  // from its two entries in items. Its result is not JSON, so the remote total is null.
  EXPECT_EQ(list[2]["estimate"], 0);
  EXPECT_TRUE(list[2]["remote_total"].is_null());
  // A payload that cannot be parsed still keeps its row in the list, with a null name and 0 items,
  // so one bad record does not hide the others.
  EXPECT_TRUE(list[3]["customer_name"].is_null());
  EXPECT_EQ(list[3]["items"], 0);

  // A limit below 1 is raised to 1, so zero and negative values still give one row.
  EXPECT_EQ(listDeliveryOrders(*db, 0).size(), 1u);
  EXPECT_EQ(listDeliveryOrders(*db, -5).size(), 1u);
}

TEST_F(DeliveryOrdersTest, RetryRequeuesOnlyARefusedOrder) {
  const auto refused = createDeliveryOrder(ownerCtx(), request());
  const auto waiting = createDeliveryOrder(ownerCtx(), request());
  const auto done = createDeliveryOrder(ownerCtx(), request());
  db->run("UPDATE outbox SET state = 'failed', attempts = 1, last_error = 'stock' WHERE id = ?", Params::array({refused}));
  db->run("UPDATE outbox SET attempts = 1, last_error = 'offline' WHERE id = ?", Params::array({waiting}));
  db->run("UPDATE outbox SET state = 'done', attempts = 1, result = '{}' WHERE id = ?", Params::array({done}));
  // Failed like the refused order but of another kind, so it shows that a retry looks at the kind
  // as well as the state.
  db->run("INSERT INTO outbox (id, kind, payload, created_at, state, last_error) VALUES ('c', 'contact', '{}', 'x', 'failed', 'e')");
  const auto states = [&] {
    return db->all("SELECT id, state, attempts, last_error FROM outbox ORDER BY id");
  };
  // Taken after the states are set up, as the picture that the retries without effect must leave
  // unchanged.
  auto expected = states();

  // None of these is a failed order: one is pending, one done, one a contact and one does not
  // exist. Each call returns quietly and changes nothing.
  for (const auto& id : {waiting, done, std::string("c"), std::string("missing")}) retryDeliveryOrder(*db, id);
  EXPECT_EQ(states(), expected);

  retryDeliveryOrder(*db, refused);
  // Only the state and the error change. attempts stays at 1, so the earlier try is still counted,
  // and the other rows must remain as they were.
  for (auto& row : expected) {
    if (row["id"] == refused) {
      row["state"] = "pending";
      row["last_error"] = nullptr;
    }
  }
  EXPECT_EQ(states(), expected);
}

}  // namespace
}  // namespace qasirola::selling::testing
