// Website orders imported as sales, taken back when the platform reverses them, and settled with
// the delivery company.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "accounts/accounts_fixture.h"
#include "accounts/session_summary.h"
#include "catalog/amounts.h"
#include "accounts/sessions.h"
#include "platform/online_orders.h"
#include "store/clock.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/pos_error.h"
#include "support/refusal.h"

namespace qasirola::platform {
namespace {

using qasirola::testing::refusal;

using nlohmann::json;
using store::Params;

// A line of an order record: platform product 501 (a shirt taxed at 20 %) unless told otherwise.
json item(json lineTotal, json quantity = 1, json productId = 501) {
  // Every field is taken as json, not as a C++ number, so a case can pass an amount as text
  // ("60.00"), as a number (40), or as something unusable such as "ستون" or a quantity of 2.5.
  // `lineTotal` covers the whole quantity, not one unit.
  return {{"product_id", productId}, {"quantity", quantity}, {"line_total", lineTotal}};
}

// Builds a complete import record that a test then bends by overwriting one key. It has no "cycle"
// and no "payment": the importer then takes cycle 1 and treats the amount as owed on delivery. The
// customer name carries spaces on both sides so that the trimming done at import shows in the
// stored sale.
json order(json number, const std::vector<json>& items, json total, json delivery = "0.00") {
  return {{"order_id", number},          {"action", "import"},  {"items", json(items)},
          {"total_price", total},        {"delivery_price", delivery},
          {"customer_name", "  سعاد  "}, {"customer_phone", "0612345678"},
          {"city", "الرباط"},            {"address", "زنقة 5"},
          {"delivered_at", "2026-03-02T09:00:00Z"}};
}

// The accounts' shop (an owner, a manager, a cashier and a ticking clock) with two platform products.
class OnlineOrdersTest : public accounts::testing::AccountsTest {
 protected:
  // The base set-up must run first, because the inserts below need its database and clock. Money
  // is in hundredths and tax rates in hundredths of a percent, so the shirt costs 30.00 and is
  // taxed at 20 %, while the trousers are untaxed. Each product owns one variant, which lets a
  // test offer a variant to the wrong product.
  void SetUp() override {
    AccountsTest::SetUp();
    shirt = addProduct(501, "قميص", 3000, 2000);
    trousers = addProduct(502, "سروال", 1000, 0);
    addVariant(shirt, "color", 71, "أحمر");
    addVariant(trousers, "size", 81, "L");
  }

  // Returns the local id, which variants refer to; order lines find the product through `remoteId`
  // instead. The catalogue price is fixed at 60.00, so a sale price that differs must have come
  // from the order.
  std::string addProduct(std::int64_t remoteId, const std::string& name, std::int64_t cost, std::int64_t taxRate) {
    const auto id = store::newId();
    db->run(R"(INSERT INTO products (id, remote_id, origin, name, price, cost, tax_rate, created_at, updated_at)
               VALUES (?, ?, 'platform', ?, 6000, ?, ?, ?, ?))",
            Params::array({id, remoteId, name, cost, taxRate, tick(), tick()}));
    return id;
  }

  void addVariant(const std::string& productId, const std::string& kind, std::int64_t remoteId, const std::string& name) {
    db->run("INSERT INTO variants (id, product_id, kind, remote_id, name) VALUES (?, ?, ?, ?, ?)",
            Params::array({store::newId(), productId, kind, remoteId, name}));
  }

  // Dereferences the optional context, so it needs an active owner in the database. The clock is
  // replaced by the fixture's ticking one to keep the times written by an import under the test's
  // control.
  store::DomainContext imports() {
    auto ctx = *onlineOrdersContext(*db);
    ctx.now = [this] { return tick(); };
    return ctx;
  }
  store::DomainContext as(const store::Actor& actor) { return ctxFor(actor); }

  OnlineOrderResult process(const json& record) { return processOnlineOrder(imports(), record); }
  // A fatal assertion inside a helper leaves the helper, not the calling test, so the test carries
  // on after a failed import; the importer's message is printed to explain what follows.
  void applied(const json& record) {
    const auto result = process(record);
    ASSERT_EQ(result.status, "applied") << result.message;
  }
  // With a null status the order is recorded as "returned"; passing "cancelled" changes both the
  // stored platform status and the reason on the return.
  json reverse(json number, json status = nullptr) {
    return {{"order_id", number}, {"action", "reverse"}, {"status", status}};
  }

  // The number alone does not identify a row, because the platform can deliver the same order
  // again under a higher cycle. The row must exist, since the result is dereferenced unchecked.
  store::Row orderRow(std::int64_t number, std::int64_t cycle = 1) {
    return *db->get("SELECT * FROM online_orders WHERE remote_order_id = ? AND cycle = ?", Params::array({number, cycle}));
  }
  std::string idOf(std::int64_t number) { return orderRow(number)["id"].get<std::string>(); }
  std::int64_t count(const std::string& sql) { return db->value(sql).get<std::int64_t>(); }
  // Reads in `seq` order, so comparisons also check which entry was written first.
  json journalTypes() {
    json types = json::array();
    for (const auto& row : db->all("SELECT type FROM journal ORDER BY seq")) types.push_back(row["type"]);
    return types;
  }
  void expectJournalSound() {
    const auto verification = store::verifyJournal(*db);
    EXPECT_TRUE(verification.ok) << verification.reason;
  }
  // Opens the drawer with a float of 0, as the owner; cash settlements need an open session.
  std::string openSession() { return accounts::openSession(as(owner), 0)["id"].get<std::string>(); }

  std::string shirt, trousers;
};

TEST_F(OnlineOrdersTest, AnOrderBecomesAnOnlineSaleOwedByTheDeliveryCompany) {
  applied(order(12, {item("60.00"), item(40, 2, 502)}, "110.00", "10.00"));

  const auto sale = *db->get("SELECT * FROM sales");
  EXPECT_EQ(sale["channel"], "online");
  EXPECT_EQ(sale["note"], "طلب موقع #12");
  EXPECT_EQ(sale["remote_order_id"], 12);
  // The sale is dated by the delivery time in the record, rewritten with milliseconds, and not by
  // the moment of import.
  EXPECT_EQ(sale["created_at"], "2026-03-02T09:00:00.000Z");
  EXPECT_EQ(sale["user_id"], owner.id);
  // An imported sale belongs to no cash session, so it can't disturb the drawer count of whoever
  // is working at the time.
  EXPECT_EQ(sale["session_id"], nullptr);
  EXPECT_EQ(sale["customer_name"], "سعاد");
  EXPECT_EQ(sale["total"], 11000);
  EXPECT_EQ(sale["paid"], 11000);
  EXPECT_EQ(sale["delivery_fee"], 1000);
  EXPECT_EQ(sale["subtotal"], 10000);
  EXPECT_EQ(sale["discount"], 0);
  // 6000 × 20 / 120 = 1000; the trousers' 4000 adds nothing at a rate of 0.
  EXPECT_EQ(sale["tax"], 1000);  // 20 % contained in the shirt's 60.00
  EXPECT_EQ(sale["cost_total"], 3000 + 2 * 1000);
  // The sale counts as fully paid by "cod" at once. That the delivery company still holds the
  // money is tracked apart, in the balance of the online_orders row checked below.
  EXPECT_EQ(db->all("SELECT method, amount FROM sale_payments"), (json{{{"method", "cod"}, {"amount", 11000}}}));
  EXPECT_EQ(count("SELECT count(*) FROM stock_movements"), 0);

  const auto row = orderRow(12);
  EXPECT_EQ(row["sale_id"], sale["id"]);
  EXPECT_EQ(row["balance"], 11000);
  EXPECT_EQ(row["settled_at"], nullptr);
  EXPECT_EQ(row["status"], "sold");
  EXPECT_EQ(row["platform_status"], "delivered");
  EXPECT_EQ(row["city"], "الرباط");
  // The sale is journalled before the order that points to it.
  EXPECT_EQ(journalTypes(), (json{"sale", "online_order"}));
  expectJournalSound();
}

TEST_F(OnlineOrdersTest, WhatWasPaidIsSplitBetweenGoodsAndDelivery) {
  const struct {
    json total, delivery;
    std::int64_t fee;
    std::vector<std::int64_t> cartDiscounts;
  } cases[] = {
      {"110.00", "10.00", 1000, {0, 0}},
      {"105.00", "10.00", 1000, {300, 200}},   // 5.00 short on the goods, spread by line totals
      {"120.00", "10.00", 2000, {0, 0}},       // paid above the goods: the rest is delivery
      {"50.00", "80.00", 5000, {6000, 4000}},  // delivery cut to the total
      {nullptr, nullptr, 0, {0, 0}},           // no total: the goods
  };
  // Each case gets a fresh order number; reusing one would be treated as a repeat and create no
  // sale.
  std::int64_t number = 0;
  for (const auto& c : cases) {
    applied(order(++number, {item("60.00"), item("40.00", 1, 502)}, c.total, c.delivery));
    const auto sale = *db->get("SELECT id, total, delivery_fee, discount FROM sales WHERE remote_order_id = ?",
                               Params::array({number}));
    EXPECT_EQ(sale["delivery_fee"], c.fee) << number;
    const auto lines = db->all("SELECT cart_discount, total FROM sale_lines WHERE sale_id = ? ORDER BY rowid",
                               Params::array({sale["id"]}));
    ASSERT_EQ(lines.size(), 2u);
    std::int64_t linesTotal = 0;
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(lines[i]["cart_discount"], c.cartDiscounts[i]) << number << " line " << i;
      linesTotal += lines[i]["total"].get<std::int64_t>();
    }
    // The rule that keeps a sale balanced: line totals plus delivery equal what was paid. In the
    // second case that is 5700 + 3800 + 1000 = 10500.
    EXPECT_EQ(linesTotal + c.fee, sale["total"].get<std::int64_t>()) << number;
    EXPECT_EQ(sale["discount"], c.cartDiscounts[0] + c.cartDiscounts[1]) << number;
  }
  expectJournalSound();
}

TEST_F(OnlineOrdersTest, UnitPriceAndLineDiscountFollowWhatTheLineCost) {
  const struct {
    json line;
    std::int64_t unitPrice, lineDiscount;
  } cases[] = {
      {{{"product_id", 501}, {"quantity", 3}, {"line_total", "30.00"}, {"list_price", "9.99"}}, 1000, 0},
      {{{"product_id", 501}, {"quantity", 3}, {"line_total", "30.00"}, {"list_price", 12}}, 1200, 600},
      {{{"product_id", 501}, {"quantity", 2}, {"line_total", 15}, {"unit_price", "8.00"}}, 800, 100},
      {{{"product_id", 501}, {"quantity", 3}, {"line_total", "10.00"}}, 334, 2},
  };
  std::int64_t number = 100;
  for (const auto& c : cases) {
    // A null total means the goods are taken at their line totals, which keeps order-level
    // discounts out of these figures.
    applied(order(++number, {c.line}, nullptr));
    const auto line = *db->get(
        "SELECT l.unit_price, l.line_discount FROM sale_lines l JOIN sales s ON s.id = l.sale_id "
        "WHERE s.remote_order_id = ?",
        Params::array({number}));
    EXPECT_EQ(line["unit_price"], c.unitPrice) << number;
    EXPECT_EQ(line["line_discount"], c.lineDiscount) << number;
  }
}

// A variant counts only for the product that owns it. Size 81 belongs to the trousers, so on the
// shirt it is ignored without failing the order, and an empty text is read as no colour. The
// accepted variant's name is appended to the product name after a dot.
TEST_F(OnlineOrdersTest, VariantsNameTheLineAndUnknownOnesAreDropped) {
  json line = item("60.00");
  line["color_variant_id"] = 71;
  line["size_variant_id"] = 81;  // a size of another product
  json trousersLine = item("40.00", 1, 502);
  trousersLine["size_variant_id"] = 81;
  trousersLine["color_variant_id"] = "";
  applied(order(7, {line, trousersLine}, "100.00"));
  const auto lines = db->all("SELECT name, color_id IS NOT NULL AS colored, size_id IS NOT NULL AS sized "
                             "FROM sale_lines ORDER BY rowid");
  EXPECT_EQ(lines, (json{{{"name", "قميص · أحمر"}, {"colored", 1}, {"sized", 0}},
                         {{"name", "سروال · L"}, {"colored", 0}, {"sized", 1}}}));
}

// Number and cycle together identify a delivery. Repeating the pair still answers "applied", so a
// sender that missed the first answer can try again, but adds neither a sale nor a journal entry.
// Cycle 2 of the same number is a separate sale with its own row.
TEST_F(OnlineOrdersTest, TheSameDeliveryIsImportedOnceAndANewCycleIsANewSale) {
  const auto record = order(30, {item("60.00")}, "60.00");
  EXPECT_EQ(process(record).status, "applied");
  EXPECT_EQ(process(record).status, "applied");
  EXPECT_EQ(count("SELECT count(*) FROM sales"), 1);

  auto again = record;
  again["cycle"] = 2;
  applied(again);
  EXPECT_EQ(count("SELECT count(*) FROM sales"), 2);
  EXPECT_EQ(orderRow(30, 2)["status"], "sold");
  EXPECT_EQ(count("SELECT count(*) FROM journal WHERE type = 'online_order'"), 2);
}

// Each case spoils one field of an otherwise valid order, so the message can be traced to that
// field. Bad input comes back as a result with status "failed" instead of an exception, which lets
// a caller go on with other orders.
TEST_F(OnlineOrdersTest, AnOrderThatCannotBeReadFailsAloneAndWritesNothing) {
  const auto good = [] { return order(40, {item("60.00")}, "60.00"); };
  const auto with = [&](const char* key, json value) {
    auto record = good();
    record[key] = std::move(value);
    return record;
  };
  const auto withItems = [&](const std::vector<json>& items) { return with("items", json(items)); };
  const std::string unknownProduct = "المنتج #999 لم يصل بعد إلى البرنامج (انتظر مزامنة المنتجات).";
  // Quantities must be whole, positive JSON numbers within a limit, so the text "2" is refused
  // even though amounts may be text. A bad second line refuses the whole order, including its
  // valid first line. A record that isn't an object has no readable action and fails like an
  // unknown one.
  const struct {
    json record;
    std::string message;
  } cases[] = {
      {withItems({item("60.00", 1, 999)}), unknownProduct},
      {with("items", json::array()), "الطلب بدون منتجات."},
      {with("items", nullptr), "الطلب بدون منتجات."},
      {with("items", "x"), "الطلب بدون منتجات."},
      {withItems({item("60.00", 0)}), "كمية غير صالحة في الطلب."},
      {withItems({item("60.00", 2.5)}), "كمية غير صالحة في الطلب."},
      {withItems({item("60.00", "2")}), "كمية غير صالحة في الطلب."},
      {withItems({item("60.00", 1e9)}), "كمية غير صالحة في الطلب."},
      {withItems({item("60.00"), item("60.00", -1)}), "كمية غير صالحة في الطلب."},
      {withItems({item("ستون")}), "مبلغ غير صالح في الطلب."},
      {with("total_price", 1e13), "مبلغ غير صالح في الطلب."},
      {with("total_price", json::object()), "مبلغ غير صالح في الطلب."},
      {with("order_id", 0), "رقم الطلب غير صالح."},
      {with("order_id", -3), "رقم الطلب غير صالح."},
      {with("order_id", "abc"), "رقم الطلب غير صالح."},
      {with("order_id", nullptr), "رقم الطلب غير صالح."},
      {with("cycle", "x"), "رقم الطلب غير صالح."},
      {with("action", "refund"), "عملية غير معروفة."},
      {with("action", nullptr), "عملية غير معروفة."},
      {json::array(), "عملية غير معروفة."},
  };
  for (const auto& c : cases) {
    const auto result = process(c.record);
    EXPECT_EQ(result.status, "failed") << c.record.dump();
    EXPECT_EQ(result.message, c.message) << c.record.dump();
  }
  // Adding the three counts proves that no case left a partial write, such as a sale without its
  // order row or a journal entry without either.
  EXPECT_EQ(count("SELECT count(*) FROM sales") + count("SELECT count(*) FROM online_orders") +
                count("SELECT count(*) FROM journal"),
            0);

  // The result repeats the number, cycle and action so that the answer can be matched to its
  // order; the cycle reads 1 although the record has none.
  const auto failed = process(withItems({item("60.00", 1, 999)}));
  EXPECT_EQ(json(failed), (json{{"order_id", 40}, {"cycle", 1}, {"action", "import"}, {"status", "failed"},
                                {"message", unknownProduct}}));
  // Once the product arrives the same order goes through.
  addProduct(999, "حذاء", 0, 0);
  // A failure isn't remembered against the number, so an order that came ahead of its product
  // isn't lost.
  applied(withItems({item("60.00", 1, 999)}));
}

// Imports act under the owner's id and role but with their own display name. That is why imported
// sales carry the owner as their user.
TEST_F(OnlineOrdersTest, WithoutAnActiveOwnerEveryOrderFails) {
  const auto ctx = *onlineOrdersContext(*db);
  EXPECT_EQ(ctx.actor.id, owner.id);
  EXPECT_EQ(ctx.actor.name, "طلبات الموقع");
  EXPECT_EQ(ctx.actor.role, "owner");

  db->run("UPDATE users SET active = 0 WHERE role = 'owner'");
  EXPECT_FALSE(onlineOrdersContext(*db));
  // A context with an empty actor stands for a till without an active owner. The order is refused
  // with a message, before any sale is written.
  const store::DomainContext nobody{*db, {}, std::nullopt, nullptr};
  const auto result = processOnlineOrder(nobody, order(50, {item("60.00")}, "60.00"));
  EXPECT_EQ(result.status, "failed");
  EXPECT_EQ(result.message, "لا يوجد مالك في البرنامج.");
  EXPECT_EQ(count("SELECT count(*) FROM sales"), 0);
}

// A reversal subtracts the order's total from its balance. Order 60 was already collected, so 0 −
// 11000 leaves money to pay back; 61 was still owed, so 6000 − 6000 closes it; 62 was prepaid, so
// 0 − 25000 is owed back.
TEST_F(OnlineOrdersTest, AReversalRefundsTheWholeOrderAndMovesTheBalance) {
  // Order 60 is collected before it comes back; 61 is not; 62 was paid by card.
  applied(order(60, {item("60.00"), item("40.00", 1, 502)}, "110.00", "10.00"));
  applied(order(61, {item("60.00")}, "60.00"));
  auto card = order(62, {item("250.00")}, "250.00");
  card["payment"] = "paid";
  applied(card);
  // A card payment leaves the delivery company nothing to hand over, so the order is settled from
  // the moment it is imported.
  EXPECT_EQ(orderRow(62)["balance"], 0);
  EXPECT_NE(orderRow(62)["settled_at"], nullptr);
  // This has to happen before the reversal: it brings the balance of 60 to 0, and without it the
  // reversal would end at 0 instead of −11000.
  settleOnlineOrders(as(owner), {.ids = {idOf(60)}, .method = "transfer"});

  applied(reverse(60));
  applied(reverse(61, "cancelled"));
  applied(reverse(62));

  const struct {
    std::int64_t number, balance;
    const char* platformStatus;
    const char* reason;
    bool settled;
  } cases[] = {
      {60, -11000, "returned", "طلب موقع #60 مرجع في المنصة", false},
      {61, 0, "cancelled", "طلب موقع #61 ملغى في المنصة", true},
      {62, -25000, "returned", "طلب موقع #62 مرجع في المنصة", false},
  };
  for (const auto& c : cases) {
    const auto row = orderRow(c.number);
    EXPECT_EQ(row["status"], "reversed") << c.number;
    EXPECT_EQ(row["balance"], c.balance) << c.number;
    EXPECT_EQ(row["platform_status"], c.platformStatus) << c.number;
    // `settled_at` follows the balance. Orders 60 and 62 had a settlement time and lose it when
    // the reversal opens a debt, while 61 gains one because nothing is left to move.
    EXPECT_EQ(row["settled_at"].is_null(), !c.settled) << c.number;
    const auto ret = *db->get("SELECT * FROM returns WHERE id = ?", Params::array({row["return_id"]}));
    EXPECT_EQ(ret["reason"], c.reason);
    // The refund is booked as "cod" even for the card order, touches no session, and puts nothing
    // back in stock, just as the import took nothing out.
    EXPECT_EQ(ret["refund_method"], "cod");
    EXPECT_EQ(ret["restock"], 0);
    EXPECT_EQ(ret["session_id"], nullptr);
    const auto sale = *db->get("SELECT total, refunded_total, status FROM sales WHERE id = ?", Params::array({row["sale_id"]}));
    EXPECT_EQ(ret["total"], sale["total"]) << "the delivery fee comes back too";
    EXPECT_EQ(sale["refunded_total"], sale["total"]);
    EXPECT_EQ(sale["status"], "refunded");
  }
  EXPECT_EQ(count("SELECT count(*) FROM sale_lines WHERE returned_qty <> qty"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM stock_movements"), 0);

  // Again, or for an order never imported: nothing more.
  const auto journalSize = count("SELECT count(*) FROM journal");
  // Order 60 is already reversed and 404 is unknown here; both answer "applied" so that a repeated
  // message isn't reported as a failure.
  applied(reverse(60));
  applied(reverse(404));
  EXPECT_EQ(count("SELECT count(*) FROM journal"), journalSize);
  EXPECT_EQ(count("SELECT count(*) FROM returns"), 3);
  const auto types = journalTypes();
  // The return comes first because the order row refers to it through `return_id`.
  EXPECT_EQ(types[types.size() - 2], "return");
  EXPECT_EQ(types.back(), "online_reversal");
  expectJournalSound();
}

// The delivery company hands over less than it owes and keeps the difference. Here 30000 + 20000
// is due and 48000 arrives, so 2000 is its fee.
TEST_F(OnlineOrdersTest, ACashSettlementFillsTheDrawerLessTheDeliveryCompanysFee) {
  const auto session = openSession();
  applied(order(70, {item("300.00")}, "300.00"));
  applied(order(71, {item("200.00")}, "200.00"));
  // Read after both imports, so the difference taken at the end measures the settlement alone.
  const auto before = accounts::sessionSummary(as(owner), session).expectedCash;

  // Order 70 is listed twice on purpose: repeated ids are counted once, otherwise the amount due
  // would be 80000. The same request goes to the preview and to the settlement, whose figures must
  // agree.
  const SettlementRequest request{.ids = {idOf(70), idOf(71), idOf(70)}, .method = "cash", .received = 48000,
                                  .note = "  سائق  "};
  const auto preview = previewOnlineSettlement(as(manager), request);
  EXPECT_EQ(json(preview), (json{{"count", 2}, {"due", 50000}, {"received", 48000}, {"fee", 2000}, {"sessionOpen", true}}));
  const auto result = settleOnlineOrders(as(manager), request);
  EXPECT_EQ(result.balance, 50000);
  EXPECT_EQ(result.received, 48000);
  EXPECT_EQ(result.fee, 2000);
  EXPECT_EQ(result.count, 2);

  // Each order is settled for its full balance, under one shared batch id. The shortfall isn't
  // spread over the orders but recorded as a single expense.
  const auto rows = db->all("SELECT amount, method, session_id, batch_id, note, user_id FROM online_settlements ORDER BY amount DESC");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["amount"], 30000);
  EXPECT_EQ(rows[1]["amount"], 20000);
  for (const auto& row : rows) {
    EXPECT_EQ(row["session_id"], session);
    EXPECT_EQ(row["batch_id"], result.batchId);
    EXPECT_EQ(row["note"], "سائق");
    EXPECT_EQ(row["user_id"], manager.id);
  }
  EXPECT_EQ(*db->get("SELECT category, amount, method, note, session_id FROM expenses"),
            (json{{"category", "نقل"}, {"amount", 2000}, {"method", "cash"},
                  {"note", "عمولة شركة التوصيل — 2 طلب موقع"}, {"session_id", session}}));
  EXPECT_EQ(count("SELECT count(*) FROM online_orders WHERE balance = 0 AND settled_at IS NOT NULL"), 2);
  // The drawer gains 50000 from the settlements and loses 2000 to the expense, which leaves the
  // 48000 really received. The manager settled into a session opened by the owner.
  EXPECT_EQ(accounts::sessionSummary(as(owner), session).expectedCash - before, 48000);
  const auto types = journalTypes();
  EXPECT_EQ(types[types.size() - 2], "expense");
  EXPECT_EQ(types.back(), "online_settlement");
  expectJournalSound();
}

// Order 80 is owed to the shop and 81 is owed back, 10000 each. The balances report the two sides
// separately, but a batch nets them: 10000 − 10000 = 0. With no received amount given, the net due
// is assumed, so there is no fee and no expense.
TEST_F(OnlineOrdersTest, PaybacksAndCollectionsThatCancelOutRecordNoFee) {
  applied(order(80, {item("100.00")}, "100.00"));
  auto card = order(81, {item("100.00")}, "100.00");
  card["payment"] = "paid";
  applied(card);
  applied(reverse(81));
  EXPECT_EQ(json(onlineBalances(*db)), (json{{"receivable", 10000}, {"receivableCount", 1}, {"payback", 10000},
                                             {"paybackCount", 1}, {"oldestDue", "2026-03-02T09:00:00.000Z"}}));

  const auto result = settleOnlineOrders(as(owner), {.ids = {idOf(80), idOf(81)}, .method = "transfer"});
  EXPECT_EQ(result.balance, 0);
  EXPECT_EQ(result.fee, 0);
  // Both movements are kept even though they cancel out, so each order shows how it was closed. A
  // transfer belongs to no session.
  EXPECT_EQ(db->all("SELECT amount, session_id FROM online_settlements ORDER BY amount"),
            (json{{{"amount", -10000}, {"session_id", nullptr}}, {{"amount", 10000}, {"session_id", nullptr}}}));
  EXPECT_EQ(count("SELECT count(*) FROM expenses"), 0);
  EXPECT_EQ(json(onlineBalances(*db)),
            (json{{"receivable", 0}, {"receivableCount", 0}, {"payback", 0}, {"paybackCount", 0}, {"oldestDue", nullptr}}));
  expectJournalSound();
}

// Prepares one order for each situation: 90 and 91 are due, 92 is a payback of 5000, and 93 is
// already settled. The refusals are then tried as the owner, so that rights can't be the cause.
TEST_F(OnlineOrdersTest, SettlementsRefuseWhatTheyCannotRecord) {
  applied(order(90, {item("100.00")}, "100.00"));
  applied(order(91, {item("100.00")}, "100.00"));
  auto card = order(92, {item("50.00")}, "50.00");
  card["payment"] = "paid";
  applied(card);
  applied(reverse(92));
  applied(order(93, {item("10.00")}, "10.00"));
  settleOnlineOrders(as(owner), {.ids = {idOf(93)}, .method = "transfer"});
  const auto due = idOf(90);

  // The received amount may not exceed the due, so 10001 against 10000 is refused. A payback has
  // to be met exactly, so 0 for order 92 fails. The marker for an unreadable number gets its own
  // message. One settled order in the list refuses the whole batch, and cash needs an open
  // session.
  const struct {
    SettlementRequest request;
    std::string message;
  } cases[] = {
      {{.ids = {due}, .method = "cheque"}, "اختر طريقة التحصيل."},
      {{.ids = {}, .method = "cash"}, "اختر طلباً واحداً على الأقل."},
      {{.ids = {"nope"}, .method = "cash"}, "الطلب غير موجود."},
      {{.ids = {due, idOf(93)}, .method = "cash"}, "الطلب #93 مسوّى من قبل."},
      {{.ids = {due}, .method = "transfer", .received = 10001}, "المبلغ المحصل أكبر من المستحق أو غير صالح."},
      {{.ids = {due}, .method = "transfer", .received = -1}, "المبلغ المحصل أكبر من المستحق أو غير صالح."},
      {{.ids = {due}, .method = "transfer", .received = catalog::UNREADABLE_NUMBER}, "المبلغ غير صالح."},
      {{.ids = {idOf(92)}, .method = "transfer", .received = 0}, "مبلغ الإرجاع يجب أن يساوي المستحق."},
      {{.ids = {due}, .method = "cash"}, "افتح الصندوق لتسجيل المبلغ نقداً."},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal([&] { settleOnlineOrders(as(owner), c.request); }).what(), c.message);
  EXPECT_EQ(refusal([&] { settleOnlineOrders(as(cashier), {.ids = {due}, .method = "transfer"}); }).code(), "forbidden");
  EXPECT_EQ(refusal([&] { listOnlineOrders(as(cashier), {}); }).code(), "forbidden");
  // The one settlement is that of order 93 from the preparation; order 90 below still owes its
  // full amount after appearing in several refused requests.
  EXPECT_EQ(count("SELECT count(*) FROM online_settlements"), 1);
  EXPECT_EQ(orderRow(90)["balance"], 10000);

  // A preview reports the missing session instead of refusing, and nothing chosen is nothing due.
  EXPECT_FALSE(previewOnlineSettlement(as(owner), {.ids = {due}}).sessionOpen);
  EXPECT_EQ(json(previewOnlineSettlement(as(owner), {})),
            (json{{"count", 0}, {"due", 0}, {"received", 0}, {"fee", 0}, {"sessionOpen", false}}));
}

// Five orders cover the states: 500 due, 501 settled by transfer, 502 reversed before collection,
// 503 prepaid, 504 prepaid and then reversed. Only 500 has a later delivery date and another
// customer and city, so date and text filters can single it out.
TEST_F(OnlineOrdersTest, TheListFiltersByStateDateAndSearch) {
  auto late = order(500, {item("60.00"), item("40.00", 3, 502)}, "100.00");
  late["delivered_at"] = "2026-03-05T12:00:00Z";
  late["customer_name"] = "كريم";
  late["city"] = "فاس";
  applied(late);                                               // due
  applied(order(501, {item("50.00")}, "50.00"));               // settled below
  applied(order(502, {item("20.00")}, "20.00"));               // reversed before collection
  auto card = order(503, {item("30.00")}, "30.00");
  card["payment"] = "paid";
  applied(card);                                               // settled by card
  auto cardBack = card;
  cardBack["order_id"] = 504;
  applied(cardBack);
  applied(reverse(504));                                        // payback
  settleOnlineOrders(as(owner), {.ids = {idOf(501)}, .method = "transfer"});
  applied(reverse(502));

  // Keeps the order of the list, so the comparisons below check sorting as well as filtering.
  const auto numbers = [&](OnlineOrderFilter filter) {
    json list = json::array();
    for (const auto& row : listOnlineOrders(as(manager), filter)) list.push_back(row["remote_order_id"]);
    return list;
  };
  EXPECT_EQ(numbers({}), (json{500}));
  EXPECT_EQ(numbers({.state = "payback"}), (json{504}));
  // Order 502 also has a balance of 0, yet it appears under "reversed" and not here. Order 504 is
  // found under both "payback" and "reversed".
  EXPECT_EQ(numbers({.state = "settled"}), (json{503, 501}));
  EXPECT_EQ(numbers({.state = "reversed"}), (json{504, 502}));
  // The latest delivery comes first; the four orders that share a delivery time follow from the
  // highest number down.
  EXPECT_EQ(numbers({.state = "all"}), (json{500, 504, 503, 502, 501}));
  EXPECT_EQ(numbers({.state = "all", .limit = 2}), (json{500, 504}));
  // A limit of 0 is raised to 1 instead of returning nothing.
  EXPECT_EQ(numbers({.state = "all", .limit = 0}), (json{500}));
  EXPECT_EQ(numbers({.from = "2026-03-03T00:00:00.000Z", .state = "all"}), (json{500}));
  EXPECT_EQ(numbers({.to = "2026-03-03T00:00:00.000Z", .state = "all"}), (json{504, 503, 502, 501}));
  const auto saleNumber = db->value("SELECT number FROM sales WHERE remote_order_id = 502").get<std::int64_t>();
  // Numbers match whole, with or without "#" and surrounding spaces, against the order number or
  // the sale number; "50" therefore finds none of 500 to 504. Names and phones match on a part.
  // "%" is searched as a plain character, otherwise it would match every order.
  const struct {
    std::string search;
    json found;
  } searches[] = {
      {"#501", {501}},      {" 501 ", {501}},  {"#" + std::to_string(saleNumber), {502}},
      {"كري", {500}},       {"فاس", {500}},    {"061234", {500, 504, 503, 502, 501}},
      {"50", json::array()}, {"%", json::array()},
  };
  for (const auto& s : searches) {
    EXPECT_EQ(numbers({.state = "all", .search = s.search}), s.found) << s.search;
  }

  const auto row = listOnlineOrders(as(manager), {})[0];
  // Counts units, not lines: 1 + 3 = 4.
  EXPECT_EQ(row["items"], 4);
  EXPECT_EQ(row["sale_number"], db->value("SELECT number FROM sales WHERE remote_order_id = 500"));
  EXPECT_EQ(row["delivered_at"], "2026-03-05T12:00:00.000Z");
  // A misspelt state is refused, since an empty list would look like a state without orders.
  EXPECT_EQ(refusal([&] { listOnlineOrders(as(manager), {.state = "lost"}); }).what(), std::string("حالة غير معروفة."));
  expectJournalSound();
}

}  // namespace
}  // namespace qasirola::platform
