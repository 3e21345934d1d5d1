/*
 * Runs the cash commands through the application as a cashier with an open drawer, borrowing a
 * manager's approval where the cashier lacks the right. Approved commands carry a ticket bound to
 * their exact arguments. Results are checked through later commands, and through the journal,
 * which is read on the shop thread and compared by digest. Tests lock and sign in again when they
 * need another user's view.
 */
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "store/journal.h"

namespace qasirola::app::testing {
namespace {

// A 1 × 1 PNG.
constexpr const char* PHOTO =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

class CashCommandsTest : public AppTest {
 protected:
  // A cashier at the till with an open drawer.
  void SetUp() override {
    open();
    signIn(CASHIER_PIN);
    // The float of 10000 is the expected cash as long as no cash moves, which later checks rely
    // on.
    ok("openSession", {{"openingCash", 10000}});
  }

  // `args` with the manager's approval of exactly that call.
  Json approved(const std::string& cmd, Json args) {
    // Approval is asked for before the ticket is added to the arguments, since the ticket covers
    // the call as the manager saw it. The photo is therefore part of what is approved.
    const auto approval = ok("approve", {{"cmd", cmd}, {"args", args}, {"pin", MANAGER_PIN}});
    args["approval"] = approval["ticket"];
    return args;
  }
};

TEST_F(CashCommandsTest, ProofPhotoIsAttachedUnderTheSameApproval) {
  // The command returns the id of the new move, under which the photo is then found; no second
  // approval is needed for the attachment.
  const auto moveId = ok("recordCashMove", approved("recordCashMove", {{"kind", "out"},
                                                                       {"amount", 2500},
                                                                       {"reason", "إيداع"},
                                                                       {"proof", {{"dataUrl", PHOTO}, {"width", 1}, {"height", 1}}}}));
  const auto movePhotos = ok("listAttachments", {{"refType", "cash_move"}, {"refId", moveId}});
  ASSERT_EQ(movePhotos.size(), 1u);
  EXPECT_EQ(movePhotos[0]["mime"], "image/png");
  EXPECT_EQ(movePhotos[0]["width"], 1);

  // Width and height are left out this time: they are optional for a proof.
  const auto expenseId = ok("recordExpense", approved("recordExpense", {{"category", "كراء"},
                                                                      {"amount", 1500},
                                                                      {"method", "cash"},
                                                                      {"proof", {{"dataUrl", PHOTO}}}}));
  EXPECT_EQ(ok("listAttachments", {{"refType", "expense"}, {"refId", expenseId}}).size(), 1u);
}

TEST_F(CashCommandsTest, RefusedProofLeavesNoEntry) {
  // The approval itself succeeds, so the unsupported image format is discovered only when the
  // expense is recorded.
  const auto reply = call("recordExpense", approved("recordExpense", {{"category", "كراء"},
                                                                    {"amount", 1500},
                                                                    {"method", "cash"},
                                                                    {"proof", {{"dataUrl", "data:image/gif;base64,R0lGOD"}}}}));
  ASSERT_EQ(reply["ok"], false);
  EXPECT_EQ(reply["error"]["message"], "صيغة الصورة غير مدعومة.");

  // The summary is read as the manager, whose figures show whether the expense was kept.
  ok("lock");
  signIn(MANAGER_PIN);
  const auto summary = ok("sessionSummary");
  EXPECT_EQ(summary["cashExpenses"], 0);
  // Still the opening float: the 1500 was not written, so entry and proof succeed or fail
  // together.
  EXPECT_EQ(summary["expectedCash"], 10000);
}

TEST_F(CashCommandsTest, DrawerKeyJournalsTheOpeningUnderTheManagersApproval) {
  // A cashier may not open the drawer alone.
  const auto alone = call("recordDrawerOpen");
  ASSERT_EQ(alone["ok"], false);
  EXPECT_EQ(alone["error"]["code"], "forbidden");

  const auto approval = ok("approve", {{"cmd", "recordDrawerOpen"}, {"args", Json::object()}, {"pin", MANAGER_PIN}});
  EXPECT_EQ(approval["reason"], "فتح الدرج يدوياً");
  // Success has no result to return, so the reply holds null.
  EXPECT_EQ(ok("recordDrawerOpen", {{"approval", approval["ticket"]}}), nullptr);

  // The opening, then the approval that allowed it; the opening names the session and the manager.
  const auto entries = app_->onShopThread([&] {
    return app_->session().engine().db().all("SELECT type, digest FROM journal ORDER BY seq DESC LIMIT 2");
  });
  ASSERT_EQ(entries.size(), 2u);
  // Rows come newest first, so the approval at index 0 was written after the opening at index 1.
  EXPECT_EQ(entries[0]["type"], "approval");
  EXPECT_EQ(entries[1]["type"], "drawer_open");
  const auto sessionId = ok("currentSession")["id"];
  // The payload is rebuilt from what the application reported. Canonical JSON gives the same text
  // whatever the order of keys, so the digests can be compared.
  const Json payload = {{"reason", "manual"}, {"session", sessionId}, {"approver", approval["approver"]["id"]}};
  EXPECT_EQ(entries[1]["digest"], store::sha256Hex(store::canonicalJson(payload)));
}

TEST_F(CashCommandsTest, DrawerTestFromTheSettingsIsTheOwnersAndJournalsThePrinter) {
  // Checked while the cashier is still signed in; the owner's call below then needs no ticket.
  EXPECT_EQ(call("recordDrawerTest", {{"printer", "Caisse 1"}})["error"]["code"], "forbidden");
  ok("lock");
  signIn(OWNER_PIN);
  // A printer name of 300 characters is refused, which keeps the journalled text bounded.
  EXPECT_EQ(call("recordDrawerTest", {{"printer", std::string(300, 'x')}})["ok"], false);
  EXPECT_EQ(ok("recordDrawerTest", {{"printer", "Caisse 1"}}), nullptr);

  // One row is enough: the owner acts without an approval, so the opening is the latest entry.
  const auto entry = app_->onShopThread([&] {
    return app_->session().engine().db().all("SELECT type, digest FROM journal ORDER BY seq DESC LIMIT 1");
  });
  ASSERT_EQ(entry.size(), 1u);
  EXPECT_EQ(entry[0]["type"], "drawer_open");
  // A test opening names the printer where a manual one names the session and the approver.
  const Json payload = {{"reason", "test"}, {"printer", "Caisse 1"}};
  EXPECT_EQ(entry[0]["digest"], store::sha256Hex(store::canonicalJson(payload)));
}

// The book and the Z report carry the drawer's figures: a blind-counting cashier gets neither, and
// the Z report names the closer right after closing and the opener on a reprint.
TEST_F(CashCommandsTest, CashBookAndZReportAreForUsersWhoSeeTheFigures) {
  // Wide enough to contain whatever the test records now.
  const Json period = {{"from", "2000-01-01T00:00:00.000Z"}, {"to", "2100-01-01T00:00:00.000Z"}};
  EXPECT_EQ(call("cashBook", period)["error"]["code"], "forbidden");
  EXPECT_EQ(call("cashBookCsv", period)["error"]["code"], "forbidden");
  // The arguments are wrong as well, yet the reply is about the missing right: rights come before
  // arguments.
  EXPECT_EQ(call("cashBookHtml", {{"from", 5}})["error"]["code"], "forbidden");
  // Taken while the session is open, because the reports below need its id after closing.
  const auto sessionId = ok("currentSession")["id"];
  ok("lock");
  signIn(MANAGER_PIN);
  // The cashier opened and the manager closes, so the two names on the report can be told apart.
  ok("closeSession", {{"countedCash", 10000}});
  const auto book = ok("cashBook", period);
  ASSERT_EQ(book["entries"].size(), 2u);
  // The count of 10000 equals the float, so the closing entry is labelled as matching.
  EXPECT_EQ(book["entries"][1]["category"], "مطابق");
  EXPECT_EQ(call("cashBook", {{"from", period["from"]}, {"to", period["to"]}, {"kind", "x"}})["ok"], false);
  // The manager has the right, so the same kind of bad argument now gets "invalid_args" instead of
  // "forbidden".
  EXPECT_EQ(call("cashBook", {{"from", 5}, {"to", period["to"]}})["error"]["code"], "invalid_args");

  const std::string atClosing = ok("zReportHtml", {{"sessionId", sessionId}, {"atClosing", true}});
  const std::string reprint = ok("zReportHtml", {{"sessionId", sessionId}});
  EXPECT_NE(atClosing.find("<td>المسؤول</td><td class=\"val\">Manager</td>"), std::string::npos);
  EXPECT_NE(reprint.find("<td>المسؤول</td><td class=\"val\">Cashier</td>"), std::string::npos);
  EXPECT_EQ(call("zReportHtml", {{"sessionId", "nope"}})["error"]["message"], "الصندوق غير موجود.");

  ok("lock");
  signIn(CASHIER_PIN);
  // Having opened the session gives the cashier no access to its report, even after it is closed.
  EXPECT_EQ(call("zReportHtml", {{"sessionId", sessionId}})["error"]["code"], "forbidden");
}

}  // namespace
}  // namespace qasirola::app::testing
