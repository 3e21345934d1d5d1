/*
 * Checks what the till sends to the platform: queued website orders and the contacts of counter
 * customers. Each test writes rows straight into the database, scripts the transport's answers in
 * the order the calls will come, runs one push, then reads back the outbox rows or the cursor.
 * Both pushes follow the same idea: progress is recorded when the platform accepts something, and
 * a passing failure leaves the work to be sent again.
 */
#include "pass_fixture.h"

namespace qasirola::platform::testing {
namespace {

class OrdersPushTest : public PassTest {
 protected:
  // `extra` is merged over the basic payload, adding keys or replacing them. `createdAt` matters
  // because orders are sent oldest first, which is how the scripted answers are paired with the
  // right order.
  void queueOrder(const std::string& id, const std::string& createdAt, Json extra = Json::object()) {
    Json payload = {{"id", id},
                    {"customer_name", "سعاد"},
                    {"customer_phone", "+212600000000"},
                    {"city_id", 3},
                    {"items", {{{"product_id", 1}, {"quantity", 2}, {"color_variant_id", nullptr},
                                {"size_variant_id", nullptr}}}},
                    {"estimate", 12000},
                    {"item_count", 2}};
    payload.update(extra);
    db().run("INSERT INTO outbox (id, kind, payload, created_at, state) VALUES (?, 'order', ?, ?, 'pending')",
             Json::array({id, payload.dump(), createdAt}));
  }
  store::Row row(const std::string& id) { return *db().get("SELECT * FROM outbox WHERE id = ?", Json::array({id})); }
};

// A 422 concerns one order, so o2 is marked failed and the push goes on to o3. A 503 concerns the
// service, so the push stops at o4 and throws, leaving o5 untried.
TEST_F(OrdersPushTest, RefusedOrdersFailAndTheOthersGoOnUntilAnotherError) {
  queueOrder("o1", "2026-01-01T00:00:01Z", {{"address", "زنقة 5"}});
  queueOrder("o2", "2026-01-01T00:00:02Z");
  queueOrder("o3", "2026-01-01T00:00:03Z", {{"delivery_price", 25.5}});
  queueOrder("o4", "2026-01-01T00:00:04Z");
  queueOrder("o5", "2026-01-01T00:00:05Z");
  transport.expect("POST", "/orders", {{"order_id", 501}, {"total_price", "145.00"}});
  transport.expectError("POST", "/orders", 422, "العنوان ناقص");
  transport.expect("POST", "/orders", {{"order_id", 503}});
  transport.expectError("POST", "/orders", 503, "HTTP 503");

  EXPECT_THROW(client.pushOrders(), SyncHttpError);
  ASSERT_EQ(transport.calls.size(), 4u);
  // Optional fields missing from the payload are sent as null, while `estimate` and `item_count`,
  // which are stored with the order, are left out of the request.
  EXPECT_EQ(*transport.calls[0].body, (Json{{"id", "o1"},
                                           {"customer_name", "سعاد"},
                                           {"customer_phone", "+212600000000"},
                                           {"address", "زنقة 5"},
                                           {"note", nullptr},
                                           {"city_id", 3},
                                           {"city_name", nullptr},
                                           {"delivery_price", nullptr},
                                           {"items", {{{"product_id", 1}, {"quantity", 2}, {"color_variant_id", nullptr},
                                                       {"size_variant_id", nullptr}}}}}));
  EXPECT_EQ((*transport.calls[2].body)["delivery_price"], 25.5);

  struct Expected {
    std::string id, state;
    int attempts;
    Json lastError;
  };
  // An attempt is counted whatever its outcome: o4 stays pending with 1 attempt and its error
  // kept, while o5 still has 0.
  for (const auto& e : {Expected{"o1", "done", 1, nullptr}, Expected{"o2", "failed", 1, "العنوان ناقص"},
                        Expected{"o3", "done", 1, nullptr}, Expected{"o4", "pending", 1, "HTTP 503"},
                        Expected{"o5", "pending", 0, nullptr}}) {
    const auto r = row(e.id);
    EXPECT_EQ(r["state"], e.state) << e.id;
    EXPECT_EQ(r["attempts"], e.attempts) << e.id;
    EXPECT_EQ(r["last_error"], e.lastError) << e.id;
  }
  EXPECT_EQ(Json::parse(row("o1")["result"].get<std::string>())["order_id"], 501);
}

// Without any answer the order can't be judged refused, so it stays pending with the error noted.
TEST_F(OrdersPushTest, ANetworkFailureKeepsTheOrderPending) {
  queueOrder("o1", "2026-01-01T00:00:01Z");
  transport.expectWith("POST", "/orders", [](const RecordedCall&) -> Json { throw TransportError("timeout"); });
  EXPECT_THROW(client.pushOrders(), TransportError);
  EXPECT_EQ(row("o1")["state"], "pending");
  EXPECT_EQ(row("o1")["last_error"], "timeout");
}

class CustomersPushTest : public PassTest {
 protected:
  // `number` must be a single digit, because it is pasted into the day of the date: 4 gives
  // 2026-02-04.
  void sale(int number, std::string phone, std::string status = "completed", std::string channel = "shop") {
    db().run(
        "INSERT INTO sales (id, number, created_at, user_id, customer_name, customer_phone, subtotal, total, status, "
        "channel) VALUES (?, ?, ?, ?, 'زبون', ?, 1000, 1000, ?, ?)",
        Json::array({"s" + std::to_string(number), number, "2026-02-0" + std::to_string(number) + "T10:00:00.000Z",
                     owner.id, phone, status, channel}));
  }
  // Two of the five sales qualify, 1 and 4. Sale 2 has a blank phone, 3 was fully refunded, and 5
  // came from the website; a partial refund doesn't exclude a customer.
  void SetUp() override {
    PassTest::SetUp();
    sale(1, "0600000001");
    sale(2, "   ");
    sale(3, "0600000003", "refunded");
    sale(4, "0600000004", "partially_refunded");
    sale(5, "0600000005", "completed", "online");
  }
};

TEST_F(CustomersPushTest, SendsCounterContactsOnceAndMovesTheCursor) {
  transport.expect("POST", "/customers", Json::object());
  EXPECT_EQ(client.pushCustomers(), 2);
  const auto& sent = (*transport.calls[0].body)["customers"];
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], (Json{{"ref", 1}, {"phone", "0600000001"}, {"name", "زبون"},
                           {"at", "2026-02-01T10:00:00.000Z"}, {"total", 1000}}));
  EXPECT_EQ(sent[1]["ref"], 4);
  // The cursor holds the number of the last sale sent, so the second push finds nothing new and
  // makes no request.
  EXPECT_EQ(state("customer_cursor"), "4");

  EXPECT_EQ(client.pushCustomers(), 0);
  EXPECT_EQ(transport.calls.size(), 1u);
}

// With sharing switched off, no request is made. A 404 or 405 is read as a platform without this
// feature and returns 0 quietly, while a 500 is thrown. The cursor stays unset throughout, so the
// contacts can still be sent later.
TEST_F(CustomersPushTest, NothingMovesWhenSharingIsOffOrNotOffered) {
  db().run("INSERT INTO settings (key, value) VALUES ('share_customers', '0')");
  EXPECT_EQ(client.pushCustomers(), 0);
  EXPECT_TRUE(transport.calls.empty());
  db().run("UPDATE settings SET value = '1' WHERE key = 'share_customers'");

  for (int status : {404, 405}) {
    transport.expectError("POST", "/customers", status, "HTTP " + std::to_string(status));
    EXPECT_EQ(client.pushCustomers(), 0);
    EXPECT_EQ(state("customer_cursor"), std::nullopt);
  }
  transport.expectError("POST", "/customers", 500, "HTTP 500");
  EXPECT_THROW(client.pushCustomers(), SyncHttpError);
  EXPECT_EQ(state("customer_cursor"), std::nullopt);
}

}  // namespace
}  // namespace qasirola::platform::testing
