/*
 * Checks that cost prices reach a manager and are stripped from what a cashier reads. SetUp leaves
 * a manager signed in with one stocked product and one sale of it, and the test runs the same
 * reads for both roles. The manager's pass comes first and gives the cashier's its meaning: a read
 * that showed no cost to anyone would pass the second check without proving anything.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/app_fixture.h"

namespace qasirola::app::testing {
namespace {

// True when some record anywhere in `value` has a field made from cost prices.
bool carriesCost(const Json& value) {
  // Goes by field names alone, so a cost that is null or zero still counts. Records and lists are
  // searched to any depth; a bare value or an empty list gives false.
  if (value.is_object()) {
    for (const auto& [key, inner] : value.items()) {
      if (key.find("cost") != std::string::npos || key.find("Cost") != std::string::npos) return true;
      if (carriesCost(inner)) return true;
    }
  } else if (value.is_array()) {
    for (const auto& inner : value) {
      if (carriesCost(inner)) return true;
    }
  }
  return false;
}

// A product bought at 6,00 DH and sold once at 10,00 DH; every read that can show its cost.
class CostVisibilityTest : public AppTest {
 protected:
  void SetUp() override {
    open();
    signIn(MANAGER_PIN);
    productId_ = ok("saveProduct", {{"name", "حليب"}, {"barcode", "6111000000015"}, {"price", 1000}, {"cost", 600},
                                    {"trackStock", true}, {"openingQty", 10}})
                     .get<std::string>();
    ok("openSession", {{"openingCash", 0}});
    saleId_ = ok("postSale", {{"lines", {{{"productId", productId_}, {"qty", 1}}}},
                              {"payments", {{{"method", "cash"}, {"amount", 1000}}}}})["id"]
                  .get<std::string>();
  }

  std::vector<std::pair<std::string, Json>> reads() const {
    return {{"getProduct", {{"productId", productId_}}},
            {"listProducts", Json::object()},
            {"findByCode", {{"code", "6111000000015"}}},
            {"listMovements", Json::object()},
            {"stockCard", {{"productId", productId_}}},
            {"stockValue", Json::object()},
            {"priceCart", {{"lines", {{{"productId", productId_}, {"qty", 2}}}}}},
            {"searchSales", Json::object()},
            {"saleDetail", {{"saleId", saleId_}}}};
  }

  std::string productId_;
  std::string saleId_;
};

TEST_F(CostVisibilityTest, CostsReachOnlyUsersAllowedToSeeThem) {
  for (const auto& [cmd, args] : reads()) EXPECT_TRUE(carriesCost(ok(cmd, args))) << cmd;
  // The opening stock had a cost but was not a purchase, so there is none to report. The answer is
  // a bare value, which carriesCost could not judge, hence its separate check.
  EXPECT_EQ(ok("lastPurchaseCost", {{"productId", productId_}}), nullptr);

  ok("lock");
  signIn(CASHIER_PIN);
  for (const auto& [cmd, args] : reads()) {
    const auto result = ok(cmd, args);
    EXPECT_FALSE(carriesCost(result)) << cmd << ": " << result.dump();
  }
  // The rest of each record is still there.
  EXPECT_EQ(ok("getProduct", {{"productId", productId_}})["price"], 1000);
  // 10 in opening stock less the 1 sold in SetUp.
  EXPECT_EQ(ok("stockCard", {{"productId", productId_}})["items"][0]["qty"], 9);
  EXPECT_EQ(ok("priceCart", {{"lines", {{{"productId", productId_}, {"qty", 2}}}}})["total"], 2000);
  // This answer is nothing but a cost, so the command is refused outright instead of having fields
  // removed.
  EXPECT_EQ(call("lastPurchaseCost", {{"productId", productId_}})["error"]["code"], "forbidden");
}

}  // namespace
}  // namespace qasirola::app::testing
