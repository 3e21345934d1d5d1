// The website-orders commands as the screen calls them, and as a caller without the right might.
#include <gtest/gtest.h>

#include <string>

#include "app/app_fixture.h"
#include "platform/online_orders.h"

namespace qasirola::app::testing {
namespace {

class OnlineOrderCommandsTest : public AppTest {
 protected:
  void SetUp() override { open(); }

  // One delivered order of 100.00 (goods 90.00, delivery 10.00), imported as a sync pass would.
  std::string importedOrder() {
    // Filled by the lambda through its reference, so the lambda has to finish on the shop thread
    // before the return.
    std::string id;
    app_->onShopThread([&] {
      auto& db = app_->session().engine().db();
      // The remote_id 71 is the product_id that the order's line names below.
      db.run(R"(INSERT INTO products (id, remote_id, origin, name, price, created_at, updated_at)
                VALUES ('p1', 71, 'platform', 'قميص', 9000, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z'))");
      const auto ctx = *platform::onlineOrdersContext(db);
      // Amounts arrive as text or as plain numbers. Both end up in hundredths: "100.00" becomes a
      // balance of 10000 and a delivery of 10 a fee of 1000.
      const Json order = {{"order_id", 9}, {"action", "import"}, {"total_price", "100.00"}, {"delivery_price", 10},
                          {"items", Json::array({{{"product_id", 71}, {"quantity", 1}, {"line_total", "90.00"}}})}};
      EXPECT_EQ(platform::processOnlineOrder(ctx, order).status, "applied");
      // Has no WHERE, so it relies on this being the shop's single order.
      id = db.value("SELECT id FROM online_orders").get<std::string>();
    });
    return id;
  }
};

TEST_F(OnlineOrderCommandsTest, OnlyTheRightToMoveCashOpensTheOrders) {
  signIn(OWNER_PIN);
  const auto id = importedOrder();
  ok("lock");
  signIn(CASHIER_PIN);
  for (const char* cmd : {"listOnlineOrders", "onlineBalances", "previewOnlineSettlement", "settleOnlineOrders"}) {
    const auto reply = call(cmd, {{"ids", {id}}, {"method", "transfer"}});
    EXPECT_EQ(reply["error"]["code"], "forbidden") << cmd;
  }
  ok("lock");

  signIn(MANAGER_PIN);
  // The search text "#9" finds the order by its order_id 9.
  const auto rows = ok("listOnlineOrders", {{"state", "due"}, {"search", "#9"}});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["balance"], 10000);
  EXPECT_EQ(rows[0]["delivery_fee"], 1000);
  EXPECT_EQ(rows[0]["items"], 1);
  EXPECT_EQ(ok("onlineBalances")["receivableCount"], 1);
  // The received 9500.9 is cut to 9500, which leaves a fee of 10000 - 9500 = 500. Converting to
  // nlohmann::json, which sorts its keys, makes the comparison independent of key order.
  EXPECT_EQ(nlohmann::json(ok("previewOnlineSettlement", {{"ids", {id}}, {"received", 9500.9}})),
            (nlohmann::json{{"count", 1}, {"due", 10000}, {"received", 9500}, {"fee", 500}, {"sessionOpen", false}}));
  // The refused call must leave the order due, because the next call settles it.
  EXPECT_EQ(call("settleOnlineOrders", {{"ids", {id}}, {"method", "transfer"}, {"received", "x"}})["error"]["message"],
            "المبلغ غير صالح.");
  const auto settled = ok("settleOnlineOrders", {{"ids", {id}}, {"method", "transfer"}, {"received", 9500}});
  EXPECT_EQ(settled["fee"], 500);
  EXPECT_EQ(settled["count"], 1);
  // Without a state the list leaves settled orders out.
  EXPECT_EQ(ok("listOnlineOrders").size(), 0u);
}

TEST_F(OnlineOrderCommandsTest, MalformedArgumentsAreTheCallersFault) {
  signIn(OWNER_PIN);
  // Round brackets build an array of 2001 equal texts; braces would give an array of two values.
  const Json tooMany(2001, "x");
  const Json cases[] = {
      {{"state", "lost"}},
      {{"state", 3}},
      {{"limit", "x"}},
  };
  for (const auto& args : cases) EXPECT_EQ(call("listOnlineOrders", args)["error"]["code"], "invalid_args") << args;
  // In turn: ids that are no list, an id that is no text, too many ids, an id of 65 characters,
  // and no method.
  const Json settlements[] = {
      {{"ids", "x"}, {"method", "cash"}},
      {{"ids", {1}}, {"method", "cash"}},
      {{"ids", tooMany}, {"method", "cash"}},
      {{"ids", {std::string(65, 'a')}}, {"method", "cash"}},
      {{"ids", {"a"}}},
  };
  for (const auto& args : settlements) {
    EXPECT_EQ(call("settleOnlineOrders", args)["error"]["code"], "invalid_args") << args;
  }
}

}  // namespace
}  // namespace qasirola::app::testing
