/*
 * Checks what posting a return does to the sale, the stock, the customer's debt and the journal,
 * and when it is refused. The tests sell through the fixture, look up the sale's line ids, send
 * returns through giveBack or postReturn and read the tables back. A refund depends on what was
 * already returned from the same line, so the order of calls within a test matters. SetUp opens
 * the session that cash refunds need.
 */
#include "selling/returns.h"
#include "selling_fixture.h"

namespace qasirola::selling::testing {
namespace {

class ReturnsTest : public SellingTest {
 protected:
  void SetUp() override {
    SellingTest::SetUp();
    sessionId = openSession();
  }

  std::vector<std::string> lineIds(const std::string& saleId) {
    std::vector<std::string> ids;
    for (const auto& row : db->all("SELECT id FROM sale_lines WHERE sale_id = ? ORDER BY rowid", store::Params::array({saleId}))) {
      ids.push_back(row["id"]);
    }
    return ids;
  }
  store::Row saleRow(const std::string& saleId) {
    return *db->get("SELECT total, refunded_total, status FROM sales WHERE id = ?", store::Params::array({saleId}));
  }
  // The manager acts by default, since a cashier is refused without approval or the setting. Goods
  // go back to stock unless a test passes restock as false.
  PostedReturn giveBack(const std::string& saleId, std::vector<ReturnLineRequest> lines, const std::string& method = "cash",
                        bool restock = true, std::optional<store::Actor> actor = std::nullopt,
                        std::optional<store::Actor> approver = std::nullopt) {
    return postReturn(ctxFor(actor.value_or(manager), std::move(approver)),
                      {.saleId = saleId, .lines = std::move(lines), .method = method, .restock = restock});
  }

  std::string sessionId;
};

TEST_F(ReturnsTest, PartialRefundsOfALineAddUpToItsTotal) {
  const auto item = product({.name = "علبة", .price = 10000, .cost = 6000, .openingQty = 3});
  const auto sale = sell({line(item, 3)}, CartDiscount{"amount", 20000});
  const auto lineId = lineIds(sale.id)[0];
  EXPECT_EQ(saleRow(sale.id)["total"], 10000);

  std::vector<std::int64_t> refunds;
  // Each refund is the rounded running total less what earlier returns took: one third of 10000
  // gives 3333, two thirds 6667 and so 3334, three thirds 10000 and so 3333. Rounding each unit on
  // its own would refund 9999 and lose a centime.
  for (int i = 0; i < 3; ++i) refunds.push_back(giveBack(sale.id, {{lineId, 1}}).total);
  EXPECT_EQ(refunds, (std::vector<std::int64_t>{3333, 3334, 3333}));

  const auto row = saleRow(sale.id);
  EXPECT_EQ(row["refunded_total"], 10000);
  EXPECT_EQ(row["status"], "refunded");
  EXPECT_EQ(qty(item), 3);
  const auto amounts = db->all("SELECT qty, amount FROM return_lines ORDER BY rowid");
  ASSERT_EQ(amounts.size(), 3u);
  EXPECT_EQ(amounts[1]["amount"], 3334);
  // The cost taken back is the full 3 × 6000: the cart discount lowers the refund, not the cost.
  EXPECT_EQ(count("SELECT sum(cost_total) FROM returns"), 18000);
  expectJournalIntact();

  const auto error = refusal([&] { giveBack(sale.id, {{lineId, 1}}); });
  // what() returns a C string, so the expected text is wrapped in std::string to compare
  // characters and not pointers.
  EXPECT_EQ(error.what(), std::string("الكمية المرجعة أكبر من المباعة."));
}

// The arguments are the line's total, the quantity sold, the quantity already returned and the
// quantity returned now. With 100 over 8 units, the first takes 13 (12.5 rounded up) and the
// second 12, because two units are worth 25.
TEST(RefundShare, RoundsHalvesUpAndNeverLosesACentime) {
  EXPECT_EQ(refundShare(100, 8, 0, 1), 13);  // 12.5
  EXPECT_EQ(refundShare(100, 8, 1, 1), 12);
  std::int64_t sum = 0;
  for (int i = 0; i < 7; ++i) sum += refundShare(1001, 7, i, 1);
  EXPECT_EQ(sum, 1001);
  EXPECT_EQ(refundShare(999, 3, 0, 3), 999);
}

TEST_F(ReturnsTest, StatusFollowsTheRefundedTotal) {
  const auto a = product({.name = "أ", .price = 1000, .openingQty = 5});
  const auto b = product({.name = "ب", .price = 2000, .openingQty = 5});
  const auto sale = sell({line(a, 2), line(b, 1)}, CartDiscount{"amount", 101});
  const auto ids = lineIds(sale.id);

  giveBack(sale.id, {{ids[0], 1}, {ids[1], 0}});
  EXPECT_EQ(saleRow(sale.id)["status"], "partially_refunded");
  // The sale comes to 2000 + 2000 − 101 = 3899. This call returns exactly what the first one left,
  // so the refunds meet the total and the status moves from partial to full.
  const auto last = giveBack(sale.id, {{ids[0], 1}, {ids[1], 1}});
  const auto row = saleRow(sale.id);
  EXPECT_EQ(row["refunded_total"], 3899);
  EXPECT_EQ(row["total"], 3899);
  EXPECT_EQ(row["status"], "refunded");
  EXPECT_EQ(count("SELECT count(*) FROM return_lines WHERE return_id = ?", store::Params::array({last.id})), 2);
}

TEST_F(ReturnsTest, WithoutRestockingNoStockMovesAndNoCostIsTakenBack) {
  const auto item = product({.name = "كوب", .price = 1000, .cost = 400, .openingQty = 5});
  // The product and its colour each start at 5 and are counted separately; selling 2 red ones
  // takes 2 from both.
  const auto red = variant(item, "color", "أحمر", 0, 5);
  const auto sale = sell({{.productId = item, .colorId = red, .qty = 2}});
  const auto lineId = lineIds(sale.id)[0];

  // The money is refunded but the goods don't come back, so stock stays at 5 − 2 = 3 and the cost
  // taken back is 0.
  const auto kept = giveBack(sale.id, {{lineId, 1}}, "card", false);
  EXPECT_EQ(qty(item), 3);
  EXPECT_EQ(db->value("SELECT cost_total FROM returns WHERE id = ?", store::Params::array({kept.id})), 0);

  const auto back = giveBack(sale.id, {{lineId, 1}}, "card", true);
  EXPECT_EQ(qty(item), 4);
  EXPECT_EQ(qty(item, red), 4);
  EXPECT_EQ(db->value("SELECT cost_total FROM returns WHERE id = ?", store::Params::array({back.id})), 400);
  // One restocked unit writes two movements, one for the product and one for the colour.
  EXPECT_EQ(count("SELECT count(*) FROM stock_movements WHERE kind = 'return' AND ref_type = 'return' AND ref_id = ?",
                  store::Params::array({back.id})),
            2);
}

TEST_F(ReturnsTest, ABadLineUndoesTheWholeReturn) {
  const auto a = product({.name = "أ", .price = 1000, .openingQty = 5});
  const auto sale = sell({line(a, 2)});
  const auto other = sell({line(a, 1)});
  const auto lineId = lineIds(sale.id)[0];

  giveBack(sale.id, {{lineId, 1}});
  const std::string tooMany = "الكمية المرجعة أكبر من المباعة.";
  // One of two units is already returned. The first three cases start with an entry that would
  // pass alone, so the failure comes from a later one and the whole request must still be undone.
  // Naming the line twice fails because the first entry uses up the last unit.
  const struct {
    std::vector<ReturnLineRequest> lines;
    std::string message;
  } cases[] = {
      {{{lineId, 1}, {lineIds(other.id)[0], 1}}, "سطر غير موجود في هذه الفاتورة."},
      {{{lineId, 1}, {"no-such-line", 1}}, "سطر غير موجود في هذه الفاتورة."},
      {{{lineId, 1}, {lineId, 1}}, tooMany},
      {{{lineId, 2}}, tooMany},
      {{{lineId, 0.5}}, tooMany},
      {{{lineId, 0}, {lineId, -1}}, "اختر الكميات المراد إرجاعها."},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal([&] { giveBack(sale.id, c.lines); }).what(), c.message);

  // These figures still describe the first return alone: stock is 5 − 2 − 1 + 1 = 3, and the
  // failed attempts used up no return number.
  EXPECT_EQ(db->value("SELECT returned_qty FROM sale_lines WHERE id = ?", store::Params::array({lineId})), 1);
  EXPECT_EQ(count("SELECT count(*) FROM returns"), 1);
  EXPECT_EQ(db->value("SELECT value FROM counters WHERE name = 'return'"), 1);
  EXPECT_EQ(qty(a), 3);
}

TEST_F(ReturnsTest, CreditRefundLowersTheCustomersDebtBelowZero) {
  const auto a = product({.name = "أ", .price = 5000, .openingQty = 5});
  const auto customerId = customer("ليلى");
  const auto sale = sell({line(a, 1)}, std::nullopt, customerId);  // paid in cash, owes nothing
  // Refunding on account takes 5000 off the debt although nothing was owed, so the balance goes
  // negative and the shop owes the customer.
  const auto back = giveBack(sale.id, {{lineIds(sale.id)[0], 1}}, "credit");

  EXPECT_EQ(db->value("SELECT balance FROM customers WHERE id = ?", store::Params::array({customerId})), -5000);
  const auto ledger = *db->get("SELECT kind, amount, ref_id, session_id FROM customer_ledger WHERE customer_id = ?",
                               store::Params::array({customerId}));
  EXPECT_EQ(ledger["kind"], "return");
  EXPECT_EQ(ledger["amount"], -5000);
  EXPECT_EQ(ledger["ref_id"], back.id);
  // The cashier opened this session and the manager made the return: an open session serves the
  // shop, not just the user who opened it.
  EXPECT_EQ(ledger["session_id"], sessionId);
}

TEST_F(ReturnsTest, RefusalsBeforeTheTransaction) {
  const auto a = product({.name = "أ", .price = 1000, .openingQty = 5});
  const auto sale = sell({line(a, 2)});
  const auto lineId = lineIds(sale.id)[0];

  auto error = refusal([&] { giveBack("no-such-sale", {{lineId, 1}}); });
  EXPECT_EQ(error.what(), std::string("الفاتورة غير موجودة."));
  EXPECT_EQ(refusal([&] { giveBack(sale.id, {{lineId, 1}}, "credit"); }).what(),
            std::string("لا يمكن الإرجاع على الكريدي لفاتورة بلا زبون."));

  // The channel is changed straight in the table and must be set back afterwards, or the card
  // refund at the end would be refused too.
  db->run("UPDATE sales SET channel = 'online' WHERE id = ?", store::Params::array({sale.id}));
  error = refusal([&] { giveBack(sale.id, {{lineId, 1}}); });
  EXPECT_EQ(error.code(), "online_order");
  EXPECT_EQ(error.what(), std::string("طلب موقع: سجّل الإرجاع في المنصة، وسيصل الإرجاع إلى البرنامج تلقائياً."));
  db->run("UPDATE sales SET channel = 'shop' WHERE id = ?", store::Params::array({sale.id}));

  // Cash comes from the open drawer; a card refund needs none.
  accounts::closeSession(ctxFor(cashier), 0);
  EXPECT_EQ(refusal([&] { giveBack(sale.id, {{lineId, 1}}); }).what(), std::string("افتح الصندوق لإرجاع المبلغ نقداً."));
  const auto byCard = giveBack(sale.id, {{lineId, 1}}, "card");
  EXPECT_TRUE(db->value("SELECT session_id FROM returns WHERE id = ?", store::Params::array({byCard.id})).is_null());
}

TEST_F(ReturnsTest, CashiersReturnOnlyWhenAllowedOrApproved) {
  const auto a = product({.name = "أ", .price = 1000, .openingQty = 5});
  const auto sale = sell({line(a, 3)});
  const auto lineId = lineIds(sale.id)[0];

  const auto error = refusal([&] { giveBack(sale.id, {{lineId, 1}}, "cash", true, cashier); });
  EXPECT_EQ(error.what(), std::string("ليست لديك صلاحية الإرجاع."));
  EXPECT_EQ(error.code(), "forbidden");
  // Approval counts only from someone who may refund, so a cashier as approver is refused as well.
  EXPECT_EQ(refusal([&] { giveBack(sale.id, {{lineId, 1}}, "cash", true, cashier, cashier); }).code(), "forbidden");
  EXPECT_NO_THROW(giveBack(sale.id, {{lineId, 1}}, "cash", true, cashier, manager));
  setting("cashier_can_refund", "1");
  EXPECT_NO_THROW(giveBack(sale.id, {{lineId, 1}}, "cash", true, cashier));
  // The setting opens returns to cashiers only: another role still needs `refund`.
  EXPECT_EQ(refusal([&] { giveBack(sale.id, {{lineId, 1}}, "cash", true, store::Actor{"x", "ضيف", "guest"}); }).code(),
            "forbidden");
}

TEST_F(ReturnsTest, JournalStaysIntactAndRecordsTheReturn) {
  const auto a = product({.name = "أ", .price = 1000, .openingQty = 5});
  const auto sale = sell({line(a, 2)});
  const auto lineId = lineIds(sale.id)[0];
  const auto back = postReturn(ctxFor(manager), {.saleId = sale.id,
                                                 .lines = {{lineId, 1}},
                                                 .method = "card",
                                                 .restock = false,
                                                 .reason = "عيب"});
  const auto entry = *db->get("SELECT type, ref_id, user_id, digest FROM journal ORDER BY seq DESC LIMIT 1");
  EXPECT_EQ(entry["type"], "return");
  EXPECT_EQ(entry["ref_id"], back.id);
  EXPECT_EQ(entry["user_id"], manager.id);
  // The digest must equal the hash of exactly these fields, so adding, renaming or dropping one in
  // the posted payload breaks the match. The reason is stored in returns but isn't covered by the
  // digest.
  const nlohmann::json payload = {{"number", back.number}, {"saleId", sale.id}, {"total", 1000}, {"method", "card"},
                                  {"restock", false},     {"rows", {{{"lineId", lineId}, {"qty", 1}, {"amount", 1000}}}}};
  EXPECT_EQ(entry["digest"], store::sha256Hex(store::canonicalJson(payload)));
  EXPECT_EQ(db->value("SELECT reason FROM returns WHERE id = ?", store::Params::array({back.id})), "عيب");
  expectJournalIntact();
}

}  // namespace
}  // namespace qasirola::selling::testing
