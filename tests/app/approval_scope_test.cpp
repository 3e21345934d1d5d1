#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "app/app_fixture.h"
#include "store/database.h"

namespace qasirola::app::testing {
namespace {

constexpr const char* EXPIRED = "انتهت صلاحية الموافقة. اطلب موافقة المسؤول من جديد.";

// A cashier at the till with an open drawer and a product of 100,00 DH; a manager's PIN nearby.
class ApprovalScopeTest : public AppTest {
 protected:
  void SetUp() override {
    open();
    signIn(MANAGER_PIN);
    productId_ = ok("saveProduct", {{"name", "زيت"}, {"price", 10000}, {"cost", 6000}}).get<std::string>();
    ok("openSession", {{"openingCash", 100000}});
    ok("lock");
    signIn(CASHIER_PIN);
  }

  // The manager's approval of `cmd` with exactly these arguments.
  Json approve(const std::string& cmd, const Json& args) {
    const auto approved = ok("approve", {{"cmd", cmd}, {"args", args}, {"pin", MANAGER_PIN}});
    EXPECT_EQ(approved["ok"], true) << approved.dump();
    return approved;
  }
  static Json with(Json args, const Json& ticket) {
    args["approval"] = ticket;
    return args;
  }
  std::int64_t count(const std::string& sql) {
    return app_->onShopThread([&] { return app_->session().engine().db().value(sql).get<std::int64_t>(); });
  }
  Json lastJournalTypes() {
    return app_->onShopThread([&] {
      Json types = Json::array();
      for (const auto& row : app_->session().engine().db().all("SELECT type FROM journal ORDER BY seq DESC LIMIT 2")) {
        types.push_back(row["type"].get<std::string>());
      }
      return types;
    });
  }
  Json sale(double basisPoints) const {
    return {{"lines", {{{"productId", productId_}, {"qty", 1}}}},
            {"cartDiscount", {{"type", "percent"}, {"value", basisPoints}}},
            {"payments", {{{"method", "cash"}, {"amount", 10000}}}}};
  }

  std::string productId_;
};

TEST_F(ApprovalScopeTest, ACashTicketCoversOnlyTheMoveItWasWordedFor) {
  const Json cashIn = {{"kind", "in"}, {"amount", 5000}, {"reason", "  فكة "}};
  EXPECT_EQ(ok("approvalSubject", {{"cmd", "recordCashMove"}, {"args", cashIn}}),
            (Json{{"perm", "cash_moves"}, {"reason", " 50,00 DH — فكة"}}));
  const auto approved = approve("recordCashMove", cashIn);
  EXPECT_EQ(approved["reason"], " 50,00 DH — فكة");

  const Json bigOut = {{"kind", "out"}, {"amount", 500000}, {"reason", "  فكة "}};
  const auto spent = call("recordCashMove", with(bigOut, approved["ticket"]));
  EXPECT_EQ(spent["error"]["code"], "forbidden");
  EXPECT_EQ(spent["error"]["message"], EXPIRED);
  EXPECT_EQ(count("SELECT COUNT(*) FROM cash_moves"), 0);

  // The same words with another kind are another move too.
  const auto sameWords = approve("recordCashMove", cashIn)["ticket"];
  EXPECT_EQ(call("recordCashMove", with({{"kind", "out"}, {"amount", 5000}, {"reason", "  فكة "}}, sameWords))["error"]["message"],
            EXPIRED);

  ok("recordCashMove", with(cashIn, approve("recordCashMove", cashIn)["ticket"]));
  EXPECT_EQ(count("SELECT COUNT(*) FROM cash_moves WHERE kind = 'in' AND amount = 5000"), 1);
  EXPECT_EQ(lastJournalTypes(), (Json{"approval", "cash_move"}));

  // The operation's own refusals come before anyone is asked for a PIN.
  const auto noAmount = call("approve", {{"cmd", "recordExpense"},
                                         {"args", {{"category", "كراء"}, {"amount", 0}, {"method", "cash"}}},
                                         {"pin", MANAGER_PIN}});
  EXPECT_EQ(noAmount["error"]["message"], "مبلغ المصروف غير صالح.");
  EXPECT_EQ(ok("approvalSubject", {{"cmd", "recordExpense"},
                                   {"args", {{"category", "كراء"}, {"amount", 150000}, {"method", "cash"}}}})["reason"],
            "مصروف كراء 1 500,00 DH");
}

TEST_F(ApprovalScopeTest, ADiscountTicketCoversOnlyItsCartAndCommitsWithTheSale) {
  EXPECT_EQ(call("postSale", sale(5000))["error"]["code"], "discount_limit");
  const auto approved = approve("postSale", sale(5000));
  EXPECT_EQ(approved["reason"], "خصم 50,00 DH على 100,00 DH");

  // Not for a larger discount on the same cart.
  EXPECT_EQ(call("postSale", with(sale(9000), approved["ticket"]))["error"]["message"], EXPIRED);

  // When the approval cannot be journalled, the sale is not posted either.
  app_->onShopThread([&] {
    app_->session().engine().db().exec(
        "CREATE TEMP TRIGGER refuse_approval BEFORE INSERT ON journal WHEN NEW.type = 'approval' "
        "BEGIN SELECT RAISE(ABORT, 'approval refused'); END;");
  });
  EXPECT_EQ(call("postSale", with(sale(5000), approve("postSale", sale(5000))["ticket"]))["ok"], false);
  EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), 0);
  app_->onShopThread([&] { app_->session().engine().db().exec("DROP TRIGGER refuse_approval;"); });

  ok("postSale", with(sale(5000), approve("postSale", sale(5000))["ticket"]));
  EXPECT_EQ(count("SELECT COUNT(*) FROM sales WHERE discount = 5000"), 1);
  EXPECT_EQ(lastJournalTypes()[0], "approval");
}

TEST_F(ApprovalScopeTest, ACashierCannotFindTheOwnersPinThroughHerOwn) {
  const auto cashierId = ok("appState")["actor"]["id"];
  const auto changeTo = [&](const std::string& pin) {
    return call("changeUserPin", {{"userId", cashierId}, {"pin", pin}});
  };
  // Taking the owner's PIN is refused at once, as when a user is created.
  const auto taken = changeTo(OWNER_PIN);
  EXPECT_EQ(taken["error"]["message"], "هذا الرقم السري مستعمل من مستخدم آخر.");

  // Trying PIN after PIN (own PIN changed, then offered for approval): every one counts, so PIN
  // entry locks after the fifth wrong PIN and the owner's is never compared.
  const std::vector<std::string> candidates = {"0001", "0002", "0003", "0004", OWNER_PIN};
  Json last;
  for (const auto& pin : candidates) {
    last = changeTo(pin);
    if (last["ok"] != true) break;
    last = ok("approve", {{"cmd", "listBackups"}, {"args", Json::object()}, {"pin", pin}});
    EXPECT_EQ(last["ok"], false);
  }
  EXPECT_EQ(last["ok"], false);
  EXPECT_EQ(last["error"]["message"], "محاولات كثيرة، انتظر 30 ثانية") << last.dump();
  EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE role = 'owner' AND active = 1"), 1);
}

TEST_F(ApprovalScopeTest, PinsSentTogetherAreComparedOneAtATime) {
  ok("lock");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ok("signIn", {{"pin", "9999"}})["ok"], false);

  // A wrong PIN, then the right one among more wrong ones, all sent before any is compared: the
  // first locks PIN entry, and nothing after it is compared.
  std::vector<std::future<Json>> replies;
  replies.push_back(app_->commands().call("signIn", {{"pin", "9999"}}));
  replies.push_back(app_->commands().call("signIn", {{"pin", OWNER_PIN}}));
  for (int i = 0; i < 10; ++i) replies.push_back(app_->commands().call("signIn", {{"pin", "8888"}}));
  for (auto& reply : replies) {
    const auto answer = reply.get();
    ASSERT_EQ(answer["ok"], true) << answer.dump();
    EXPECT_EQ(answer["result"]["ok"], false) << answer.dump();
    EXPECT_GT(answer["result"]["waitMs"].get<std::int64_t>(), 0) << answer.dump();
  }
  EXPECT_EQ(ok("appState")["phase"], "locked");
  EXPECT_EQ(count("SELECT CAST(value AS INTEGER) FROM sync_state WHERE key = 'pin_failures'"), 5);
}

}  // namespace
}  // namespace qasirola::app::testing
