// The delivery-order commands as the counter and the sales history call them, and as a hostile
// caller might.
#include <gtest/gtest.h>

#include <string>

#include "app/app_fixture.h"

namespace qasirola::app::testing {
namespace {

// Each test starts with the shop open and nobody signed in, so signing in is up to the test.
class DeliveryOrderCommandsTest : public AppTest {
 protected:
  void SetUp() override { open(); }

  // Saves a product and gives it a remote_id directly in the database. It needs a user allowed to
  // save products, which is why the tests call it as owner before any cashier signs in. The SQL
  // runs through onShopThread, like the application's other work on that engine.
  std::string platformProduct() {
    const std::string id = ok("saveProduct", {{"name", "قميص"}, {"price", 1500}});
    app_->onShopThread([&] {
      app_->session().engine().db().run("UPDATE products SET remote_id = 71 WHERE id = ?", Json::array({id}));
    });
    return id;
  }
  Json order(const std::string& productId) {
    return {{"customerName", "سعاد"}, {"customerPhone", "0612345678"}, {"cityId", 3},
            {"deliveryEstimate", 2500}, {"lines", {{{"productId", productId}, {"qty", 2}}}}};
  }
};

TEST_F(DeliveryOrderCommandsTest, QueuedListedAndRequeuedBySomebodySignedIn) {
  // Nobody is signed in yet, so all three must fail whatever their arguments.
  for (const char* cmd : {"createDeliveryOrder", "listDeliveryOrders", "retryDeliveryOrder"}) {
    EXPECT_EQ(call(cmd, {{"id", "x"}})["ok"], false) << cmd;
  }
  signIn(OWNER_PIN);
  const auto product = platformProduct();
  ok("lock");
  signIn(CASHIER_PIN);
  const std::string id = ok("createDeliveryOrder", order(product));
  const auto list = ok("listDeliveryOrders", {{"limit", 5}});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["id"], id);
  // Two at 1500 make 3000 of goods, plus the delivery estimate of 2500: 5500.
  EXPECT_EQ(list[0]["estimate"], 3000 + 2500);
  EXPECT_EQ(list[0]["remote_total"], nullptr);
  // Retrying an order that is still waiting is accepted and leaves it pending.
  EXPECT_EQ(ok("retryDeliveryOrder", {{"id", id}}), nullptr);
  EXPECT_EQ(ok("listDeliveryOrders")[0]["state"], "pending");
}

TEST_F(DeliveryOrderCommandsTest, NumbersOutsideTheirRangeAreRefused) {
  signIn(OWNER_PIN);
  const auto product = platformProduct();
  // The code depends on the field: deliveryPrice is refused with invalid, the other two with
  // invalid_args. 1e15 has no fraction, so a check for whole numbers alone would let it through.
  const struct {
    const char* key;
    Json value;
    const char* code;
  } cases[] = {
      {"cityId", "3", "invalid_args"},
      {"cityId", 1.5, "invalid_args"},
      {"deliveryEstimate", -1, "invalid_args"},
      {"deliveryEstimate", 1e15, "invalid_args"},
      {"deliveryPrice", "x", "invalid"},
      {"deliveryPrice", 2.5, "invalid"},
      {"deliveryPrice", 1e15, "invalid"},
  };
  for (const auto& c : cases) {
    // A fresh order for each case keeps one wrong value at a time; deliveryPrice is not in
    // order(), so there the assignment adds it.
    auto args = order(product);
    args[c.key] = c.value;
    EXPECT_EQ(call("createDeliveryOrder", args)["error"]["code"], c.code) << c.key << " " << c.value;
  }
  EXPECT_EQ(ok("listDeliveryOrders").size(), 0u);
}

}  // namespace
}  // namespace qasirola::app::testing
