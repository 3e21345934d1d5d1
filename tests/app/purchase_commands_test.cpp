/*
 * Follows purchases from the rights they need to the stock, drawer and supplier balance they
 * change. The main test builds on its own earlier steps: a drawer opened with cash, then a product
 * and a supplier, then a part-paid purchase, and at last the payment of the rest.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/app_fixture.h"

namespace qasirola::app::testing {
namespace {

class PurchaseCommandsTest : public AppTest {
 protected:
  void SetUp() override { open(); }

  Json refused(const std::string& cmd, const Json& args) {
    const auto reply = call(cmd, args);
    EXPECT_EQ(reply["ok"], false) << cmd << " " << reply.dump();
    return reply["error"];
  }
};

TEST_F(PurchaseCommandsTest, ACashierNeedsTheRightsToBuyAndToPaySuppliers) {
  signIn(CASHIER_PIN);
  // Faulty for the commands below, so "forbidden" shows that the right is checked before the
  // arguments.
  const Json junk = {{"name", 5}, {"lines", "x"}, {"supplierId", 3}, {"amount", "x"}, {"paid", Json::array()}};
  for (const auto* cmd : {"postPurchase", "saveSupplier", "recordSupplierPayment"}) {
    EXPECT_EQ(refused(cmd, junk)["code"], "forbidden") << cmd;
  }
  // Reading the lists needs no right.
  EXPECT_EQ(ok("listSuppliers").size(), 0u);
}

TEST_F(PurchaseCommandsTest, APurchasePaidInCashLeavesTheDrawerOpenNow) {
  signIn(OWNER_PIN);
  // Opened before the purchase, so that there is a drawer for the cash to leave.
  const auto session = ok("openSession", {{"openingCash", 10000}})["id"];
  const auto milk = ok("saveProduct", {{"name", "حليب"}, {"price", 700}, {"cost", 500}, {"openingQty", 10}});
  const auto supplier = ok("saveSupplier", {{"name", "شركة الحليب"}, {"phone", "0522 00 11 22"}});

  // This quantity is refused for being text, though it reads as a number.
  EXPECT_EQ(refused("postPurchase", {{"lines", {{{"productId", milk}, {"qty", "3"}, {"unitCost", 600}}}}})["message"],
            "كمية الشراء غير صالحة.");
  EXPECT_EQ(refused("postPurchase", {{"method", "cheque"}, {"lines", {{{"productId", milk}, {"qty", 1}, {"unitCost", 1}}}}})
                ["message"],
            "طريقة دفع غير معروفة.");
  EXPECT_EQ(refused("postPurchase", {{"lines", "milk"}})["code"], "invalid_args");

  // A session named by the caller is ignored: the cash leaves the drawer that is open.
  const auto id = ok("postPurchase", {{"supplierId", supplier},
                                      {"paid", 2000},
                                      {"sessionId", "elsewhere"},
                                      {"lines", {{{"productId", milk}, {"variantId", nullptr}, {"qty", 10}, {"unitCost", 700}}}}});
  EXPECT_TRUE(id.is_string());
  // The 10 opening units plus the 10 bought; the refused purchases above added nothing.
  EXPECT_EQ(ok("stockQty", {{"productId", milk}}), 20);
  // Opening cash of 10000 less the 2000 paid.
  EXPECT_EQ(ok("sessionSummary", {{"sessionId", session}})["expectedCash"], 8000);

  const auto suppliers = ok("listSuppliers", {{"sort", "recent"}});
  ASSERT_EQ(suppliers.size(), 1u);
  // 10 units at 700 make 7000; less the 2000 paid, 5000 is still owed.
  EXPECT_EQ(suppliers[0]["balance"], 5000);
  EXPECT_EQ(suppliers[0]["phone"], "0522001122");
  EXPECT_EQ(ok("supplierPurchases", {{"supplierId", supplier}})[0]["id"], id);

  EXPECT_EQ(ok("recordSupplierPayment", {{"supplierId", supplier}, {"amount", 5000}, {"method", "transfer"}}), nullptr);
  const auto ledger = ok("supplierLedger", {{"supplierId", supplier}});
  ASSERT_EQ(ledger.size(), 3u);
  // The transfer just recorded stands first in the ledger.
  EXPECT_EQ(ledger[0]["method"], "transfer");
  // The payment of 5000 clears the debt.
  EXPECT_EQ(ok("listSuppliers")[0]["balance"], 0);
}

}  // namespace
}  // namespace qasirola::app::testing
