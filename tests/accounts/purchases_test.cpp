/*
 * Checks purchases and supplier accounts from the posted lines down to stock, average cost, debt,
 * drawer and journal. One call to postPurchase moves all of these together, so the tests look at
 * every table after a success and again after a refusal, when nothing may have changed. What is
 * left unpaid becomes a positive row on the supplier's ledger, payments are negative rows, and the
 * supplier's balance follows their sum. Cash leaves a drawer only when the caller names a session.
 * The supplier tests build on the purchase helpers, because a debt is created there by buying
 * without paying.
 */
#include "accounts/purchases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "accounts/session_summary.h"
#include "accounts/sessions.h"
#include "accounts/supplier_ledger.h"
#include "accounts/suppliers.h"
#include "accounts_fixture.h"
#include "catalog/stock_ledger.h"
#include "catalog/stock_queries.h"

namespace qasirola::accounts {
namespace {

using testing::AccountsTest;
using testing::digestOf;
using testing::refusal;

// Products and variants are written straight into the tables, so a test starts with an exact
// quantity and cost and with no stock movements or journal entries of its own.
class PurchasesTest : public AccountsTest {
 protected:
  // A product holding `qty` units of its own item at `cost`.
  std::string product(std::int64_t qty, std::int64_t cost, bool tracked = true) {
    const auto id = store::newId();
    db->run(R"(INSERT INTO products (id, name, price, cost, track_stock, created_at, updated_at)
               VALUES (?, 'منتج', 5000, ?, ?, ?, ?))",
            store::Params::array({id, cost, tracked ? 1 : 0, tick(), tick()}));
    // A product's own stock item is keyed "p:" plus its id, a variant's "v:" plus the variant's
    // id. Stock lookups depend on this form.
    db->run("INSERT INTO stock_items (item_key, product_id, qty, updated_at) VALUES (?, ?, ?, ?)",
            store::Params::array({"p:" + id, id, qty, tick()}));
    return id;
  }
  std::string variant(const std::string& productId, std::int64_t qty) {
    const auto id = store::newId();
    db->run("INSERT INTO variants (id, product_id, kind, name) VALUES (?, ?, 'color', 'أحمر')",
            store::Params::array({id, productId}));
    db->run("INSERT INTO stock_items (item_key, product_id, variant_id, qty, updated_at) VALUES (?, ?, ?, ?, ?)",
            store::Params::array({"v:" + id, productId, id, qty, tick()}));
    return id;
  }
  std::string supplier(const std::string& name = "مورد") {
    return saveSupplier(ctxFor(manager), {.name = name});
  }
  std::int64_t cost(const std::string& productId) {
    return db->value("SELECT cost FROM products WHERE id = ?", store::Params::array({productId})).get<std::int64_t>();
  }
  // Reads the stored balance, not the sum of the ledger, so tests can compare the two.
  std::int64_t balance(const std::string& supplierId) {
    return db->value("SELECT balance FROM suppliers WHERE id = ?", store::Params::array({supplierId}))
        .get<std::int64_t>();
  }
  // The argument is pasted in after FROM, so callers can also pass a WHERE clause with the table
  // name.
  std::int64_t count(const std::string& table) {
    return db->value("SELECT count(*) FROM " + table).get<std::int64_t>();
  }
  // Posts as the manager, who has the permission; the permission test calls postPurchase itself.
  std::string buy(PurchaseInput input) { return postPurchase(ctxFor(manager), input); }
  // Quantity and cost stay JSON, so that fractions, strings and null can be handed to the checks.
  static PurchaseLineInput line(const std::string& productId, nlohmann::json qty, nlohmann::json unitCost) {
    return {.productId = productId, .qty = std::move(qty), .unitCost = std::move(unitCost)};
  }
};

TEST_F(PurchasesTest, CostIsAveragedOverTheProductsOwnQuantity) {
  struct Case {
    const char* what;
    std::int64_t held, cost, qty, unitCost, expected;
    bool tracked = true;
  };
  // The new cost is (held × cost + bought × price) / (held + bought), rounded to the nearest whole
  // unit: (10 × 2000 + 10 × 3000) / 20 = 2500, and (1 × 1 + 1 × 2) / 2 = 1.5 becomes 2. Negative
  // stock weighs as zero, so three units short still gives the plain purchase price.
  for (const auto& c : {
           Case{"equal halves", 10, 2000, 10, 3000, 2500},
           Case{"a negative stock counts as none", -3, 2000, 10, 3000, 3000},
           Case{"free goods pull the average down", 10, 2000, 10, 0, 1000},
           Case{"an empty stock takes the purchase price", 0, 2000, 4, 1234, 1234},
           Case{"halves round up", 1, 1, 1, 2, 2},
           Case{"below a half rounds down", 2, 100, 1, 0, 67},
           Case{"an untracked product takes the last price", 10, 2000, 10, 3000, 3000, false},
       }) {
    const auto p = product(c.held, c.cost, c.tracked);
    buy({.lines = {line(p, c.qty, c.unitCost)}});
    EXPECT_EQ(cost(p), c.expected) << c.what;
    // The average ignores negative stock but the quantity does not: -3 plus 10 is 7. An untracked
    // product keeps its quantity and only takes the new price.
    EXPECT_EQ(catalog::stockQty(*db, p, std::nullopt), c.tracked ? c.held + c.qty : c.held) << c.what;
  }
}

TEST_F(PurchasesTest, AProductOnTwoLinesIsAveragedTwiceInOrder) {
  const auto p = product(10, 2000);
  // The second line must see the quantity and cost left by the first. Both are one product, so the
  // order of lines matters when lines mix quantities and prices.
  const auto id = buy({.lines = {line(p, 10, 3000), line(p, 20, 1000)}});
  // (10 × 20,00 + 10 × 30,00) / 20 = 25,00, then (20 × 25,00 + 20 × 10,00) / 40 = 17,50
  EXPECT_EQ(cost(p), 1750);
  EXPECT_EQ(catalog::stockQty(*db, p, std::nullopt), 40);
  EXPECT_EQ(catalog::lastPurchaseCost(*db, p), 3000);  // the first line of the newest purchase

  // Each line writes its own movement with its own price. The second holds the 1000 that was paid,
  // not the resulting average of 1750.
  const auto moves = db->all("SELECT delta, kind, ref_type, ref_id, unit_cost FROM stock_movements ORDER BY rowid");
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[1]["delta"], 20);
  EXPECT_EQ(moves[1]["kind"], "purchase");
  EXPECT_EQ(moves[1]["ref_type"], "purchase");
  EXPECT_EQ(moves[1]["ref_id"], id);
  EXPECT_EQ(moves[1]["unit_cost"], 1000);
}

TEST_F(PurchasesTest, AVariantLineMovesBothItemsAndAveragesOnTheProduct) {
  const auto p = product(10, 2000);
  const auto red = variant(p, 100);  // the variant's own stock plays no part in the average
  // One variant line adds its 10 units both to the product's item, 10 to 20, and to the variant's,
  // 100 to 110.
  buy({.lines = {{.productId = p, .variantId = red, .qty = 10, .unitCost = 3000}}});
  EXPECT_EQ(cost(p), 2500);
  EXPECT_EQ(catalog::stockQty(*db, p, std::nullopt), 20);
  EXPECT_EQ(catalog::stockQty(*db, p, red), 110);
  // Two movements for one purchase line, one for each stock item, both at the price paid.
  EXPECT_EQ(count("stock_movements WHERE kind = 'purchase' AND unit_cost = 3000"), 2);
  EXPECT_EQ(db->value("SELECT variant_id FROM purchase_lines"), red);
}

TEST_F(PurchasesTest, WhatIsNotPaidGoesOnTheSuppliersLedger) {
  const auto p = product(0, 0);
  const auto s = supplier();
  // Even a single unit left unpaid needs a supplier to owe it to.
  EXPECT_STREQ(refusal([&] { buy({.paid = 999, .lines = {line(p, 1, 1000)}}); }).what(),
               "اختر المورد لتسجيل الباقي ديناً عليه.");

  // No paid amount means the whole total, which needs no supplier.
  const auto cashOnly = buy({.lines = {line(p, 2, 1000)}});
  EXPECT_EQ(db->value("SELECT paid FROM purchases WHERE id = ?", store::Params::array({cashOnly})), 2000);
  EXPECT_EQ(count("supplier_ledger"), 0);

  // Nothing is paid, so the ledger gets the purchase row alone, with no payment row of zero.
  const auto onCredit = buy({.supplierId = s, .paid = 0, .lines = {line(p, 3, 1000)}});
  auto ledger = supplierLedger(ctxFor(cashier), s);
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0]["kind"], "purchase");
  EXPECT_EQ(ledger[0]["amount"], 3000);
  EXPECT_EQ(ledger[0]["ref_id"], onCredit);
  EXPECT_EQ(balance(s), 3000);

  const auto part = buy({.supplierId = s, .paid = 1500, .method = "transfer", .lines = {line(p, 4, 1000)}});
  ledger = supplierLedger(ctxFor(cashier), s);
  // A part payment adds two rows: the full 4000 as debt, then -1500 as payment, both pointing at
  // the same purchase. The listing is newest first, so the payment comes before its purchase.
  ASSERT_EQ(ledger.size(), 3u);
  EXPECT_EQ(ledger[0]["kind"], "payment");
  EXPECT_EQ(ledger[0]["amount"], -1500);
  EXPECT_EQ(ledger[0]["method"], "transfer");
  EXPECT_EQ(ledger[0]["ref_id"], part);
  EXPECT_EQ(ledger[1]["amount"], 4000);
  EXPECT_EQ(balance(s), 3000 + 4000 - 1500);

  const auto listed = supplierPurchases(ctxFor(cashier), s);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["id"], part);
  // Third in number because the cash-only purchase took the second place after the refusal took
  // none.
  EXPECT_EQ(listed[0]["number"], 3);
  EXPECT_EQ(listed[0]["total"], 4000);
  EXPECT_EQ(listed[0]["paid"], 1500);
}

TEST_F(PurchasesTest, CashPaidLeavesTheOpenDrawerOnly) {
  const auto p = product(0, 0);
  const auto s = supplier();
  buy({.supplierId = s, .paid = 500, .lines = {line(p, 1, 1000)}});  // no session: no cash move
  EXPECT_EQ(count("cash_moves"), 0);
  EXPECT_EQ(balance(s), 500);

  const auto session = openSession(ctxFor(cashier), 10000)["id"].get<std::string>();
  // A card payment moves no cash, even with a session named.
  buy({.supplierId = s, .paid = 700, .method = "card", .sessionId = session, .lines = {line(p, 1, 1000)}});
  EXPECT_EQ(count("cash_moves"), 0);
  // No method is given and the drawer still pays, so cash is the default.
  buy({.supplierId = s, .paid = 600, .sessionId = session, .lines = {line(p, 1, 1000)}});

  const auto move = db->get("SELECT session_id, kind, amount, reason, category FROM cash_moves");
  ASSERT_TRUE(move);
  EXPECT_EQ((*move)["session_id"], session);
  EXPECT_EQ((*move)["kind"], "out");
  EXPECT_EQ((*move)["amount"], 600);
  // The reason carries the purchase number. Only the 600 of this third purchase left the drawer.
  EXPECT_EQ((*move)["reason"], "شراء رقم 3");
  EXPECT_EQ((*move)["category"], "أداء مورد");
  EXPECT_EQ(sessionSummary(ctxFor(manager), session).expectedCash, 10000 - 600);
  // The card and the cash purchase each left a purchase row and a payment row in the session. The
  // first purchase named no session and is not counted.
  EXPECT_EQ(count("supplier_ledger WHERE session_id = '" + session + "'"), 4);
}

TEST_F(PurchasesTest, ARefusedLineLeavesNothing) {
  const auto p = product(10, 2000);
  const auto other = product(0, 0);
  // The variant exists but belongs to another product, so looking it up by its id alone would
  // wrongly accept it.
  const auto foreignVariant = variant(other, 0);
  const auto s = supplier();
  struct Case {
    PurchaseLineInput bad;
    const char* message;
  };
  for (const auto& c : {Case{line("missing", 1, 100), "المنتج غير موجود."},
                        Case{{.productId = p, .variantId = foreignVariant, .qty = 1, .unitCost = 100},
                             "خيار المنتج غير موجود."},
                        Case{line(p, 0, 100), "كمية الشراء غير صالحة."}}) {
    // The good line comes first on purpose. By itself it would raise the stock to 20 and the cost
    // to 2500, so the checks below show that none of its effects outlive the refusal of the second
    // line.
    EXPECT_STREQ(refusal([&] { buy({.supplierId = s, .paid = 0, .lines = {line(p, 10, 3000), c.bad}}); }).what(),
                 c.message);
    EXPECT_EQ(count("purchases"), 0);
    EXPECT_EQ(count("purchase_lines"), 0);
    EXPECT_EQ(count("stock_movements"), 0);
    EXPECT_EQ(count("supplier_ledger"), 0);
    EXPECT_EQ(count("journal"), 0);
    EXPECT_EQ(cost(p), 2000);
    EXPECT_EQ(catalog::stockQty(*db, p, std::nullopt), 10);
    EXPECT_EQ(balance(s), 0);
  }
  // The refused purchases took no number.
  buy({.lines = {line(p, 1, 100)}});
  EXPECT_EQ(db->value("SELECT number FROM purchases"), 1);
}

TEST_F(PurchasesTest, BadNumbersAreRefusedWithTheirOwnMessage) {
  const auto p = product(0, 0);
  // One more than the largest signed 64-bit value, held as unsigned. Converted without a range
  // check it would turn negative.
  const nlohmann::json twoPow63 = std::uint64_t{1} << 63;
  // Whole numbers above the allowed range are refused as well as wrong types, and an absent
  // quantity (JSON null) is not read as zero or one.
  for (const nlohmann::json& bad : {nlohmann::json(1.5), nlohmann::json("3"), nlohmann::json(0), nlohmann::json(-2),
                                    twoPow63, nlohmann::json(std::int64_t{1} << 40), nlohmann::json(true),
                                    nlohmann::json()}) {
    EXPECT_STREQ(refusal([&] { buy({.lines = {line(p, bad, 100)}}); }).what(), "كمية الشراء غير صالحة.") << bad;
  }
  // Zero is not among the bad prices, since free goods may be bought at 0.
  for (const nlohmann::json& bad : {nlohmann::json(0.5), nlohmann::json("100"), nlohmann::json(-1), twoPow63,
                                    nlohmann::json(std::int64_t{1} << 50), nlohmann::json()}) {
    EXPECT_STREQ(refusal([&] { buy({.lines = {line(p, 1, bad)}}); }).what(), "ثمن الشراء غير صالح.") << bad;
  }
  // Each line within range, their product beyond any money: refused, never wrapped.
  EXPECT_STREQ(refusal([&] { buy({.lines = {line(p, 1'000'000'000, 1'000'000'000'000)}}); }).what(),
               "ثمن الشراء غير صالح.");
  // The lines are checked one after the other: the first bad one speaks.
  EXPECT_STREQ(refusal([&] { buy({.lines = {line(p, 1, -1), line(p, 0, 1)}}); }).what(), "ثمن الشراء غير صالح.");

  const auto s = supplier();
  // The paid amount runs from zero to the total, so 1001 against a total of 1000 is refused, while
  // 0 is a purchase fully on credit.
  for (const nlohmann::json& bad : {nlohmann::json(-1), nlohmann::json(1001), nlohmann::json(0.5), nlohmann::json("0"),
                                    twoPow63}) {
    EXPECT_STREQ(refusal([&] { buy({.supplierId = s, .paid = bad, .lines = {line(p, 1, 1000)}}); }).what(),
                 "المبلغ المدفوع غير صالح.")
        << bad;
  }
  EXPECT_STREQ(refusal([&] { buy({}); }).what(), "أضف منتجاً واحداً على الأقل.");
  // Buying on credit is expressed by paying less than the total, not by a method of that name.
  EXPECT_STREQ(refusal([&] { buy({.method = "credit", .lines = {line(p, 1, 1000)}}); }).what(),
               "طريقة دفع غير معروفة.");
  EXPECT_STREQ(refusal([&] { buy({.supplierId = "nobody", .paid = 0, .lines = {line(p, 1, 1000)}}); }).what(),
               "المورد غير موجود.");
  EXPECT_EQ(count("purchases"), 0);
}

TEST_F(PurchasesTest, PostingIsJournalledAndNeedsThePermission) {
  const auto p = product(0, 0);
  const auto error = refusal([&] { postPurchase(ctxFor(cashier), {.lines = {line(p, 1, 100)}}); });
  EXPECT_EQ(error.code(), "forbidden");
  // A manager's approval lends the right to the cashier.
  const auto id = postPurchase(ctxFor(cashier, manager), {.lines = {line(p, 2, 150)}});

  const auto entries = journal();
  // The cashier's refused attempt left no entry.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["type"], "purchase");
  EXPECT_EQ(entries[0]["ref_id"], id);
  const nlohmann::json lines = {{{"productId", p}, {"variantId", nullptr}, {"qty", 2}, {"unitCost", 150}}};
  // The total is 2 × 150, and the paid amount, not given, is entered as the full 300. A line
  // without a variant has variantId as null rather than leaving it out.
  EXPECT_EQ(entries[0]["digest"], digestOf({{"number", 1}, {"total", 300}, {"paid", 300}, {"lines", lines}}));
}

class SuppliersTest : public PurchasesTest {
 protected:
  // Buys one unit of a brand-new product at the given price and pays nothing, so the whole amount
  // becomes debt. The supplier must exist, and each call also adds a product and a purchase.
  void owe(const std::string& supplierId, std::int64_t amount) {
    buy({.supplierId = supplierId, .paid = 0, .lines = {line(product(0, 0), 1, amount)}});
  }
  // Without a session id the payment touches no drawer, even if one is open.
  void pay(const std::string& supplierId, nlohmann::json amount, const std::string& method = "cash",
           std::optional<std::string> sessionId = std::nullopt) {
    recordSupplierPayment(ctxFor(manager),
                          {.supplierId = supplierId, .amount = std::move(amount), .method = method, .sessionId = sessionId});
  }
};

TEST_F(SuppliersTest, SavingCreatesOrReplacesTheEditableFieldsOnly) {
  EXPECT_STREQ(refusal([&] { saveSupplier(ctxFor(manager), {.name = "  "}); }).what(), "اسم المورد مطلوب.");
  EXPECT_EQ(refusal([&] { saveSupplier(ctxFor(cashier), {.name = "مورد"}); }).code(), "forbidden");

  const auto id = saveSupplier(ctxFor(manager), {.name = "  شركة الحليب ", .phone = "05 22-00 11 22", .note = "كل اثنين"});
  owe(id, 5000);
  // The same rule as for customers: name, phone and note are replaced together, a phone with no
  // digits becomes null, and a missing note is cleared. The 5000 owed and its ledger row stay.
  saveSupplier(ctxFor(manager), {.id = id, .name = "شركة الحليب ب", .phone = "--"});
  const auto rows = listSuppliers(ctxFor(cashier), {});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["name"], "شركة الحليب ب");
  EXPECT_TRUE(rows[0]["phone"].is_null());
  EXPECT_TRUE(rows[0]["note"].is_null());
  EXPECT_EQ(rows[0]["balance"], 5000);
  EXPECT_EQ(supplierLedger(ctxFor(cashier), id).size(), 1u);
}

TEST_F(SuppliersTest, ListIsSearchedAndSortedAsCustomersAre) {
  const auto a = saveSupplier(ctxFor(manager), {.name = "beta", .phone = "0661"});
  const auto b = saveSupplier(ctxFor(manager), {.name = "Alpha"});
  const auto c = saveSupplier(ctxFor(manager), {.name = "gamma", .phone = "0522"});
  // The debts are created in a different order from the suppliers, so sorting by creation cannot
  // be confused with sorting by latest purchase.
  owe(c, 100);
  owe(a, 900);
  const auto order = [&](SupplierQuery query) {
    std::vector<std::string> ids;
    for (const auto& row : listSuppliers(ctxFor(cashier), query)) ids.push_back(row["id"]);
    return ids;
  };
  // The default is highest debt first: 900, 100, then the supplier owed nothing.
  EXPECT_EQ(order({}), (std::vector<std::string>{a, c, b}));
  EXPECT_EQ(order({.sort = "recent"}), (std::vector<std::string>{c, b, a}));
  EXPECT_EQ(order({.sort = "old"}), (std::vector<std::string>{a, b, c}));
  // Case is ignored, so "Alpha" comes first because of its letters, not because of its capital.
  EXPECT_EQ(order({.sort = "name"}), (std::vector<std::string>{b, a, c}));
  // A search is trimmed, ignores case and looks in names and phones; "%" is an ordinary character
  // and matches none of these suppliers.
  EXPECT_EQ(order({.search = " ALP "}), (std::vector<std::string>{b}));
  EXPECT_EQ(order({.search = "052"}), (std::vector<std::string>{c}));
  EXPECT_EQ(order({.search = "%"}), (std::vector<std::string>{}));
}

TEST_F(SuppliersTest, APaymentIsBoundByWhatIsOwed) {
  const auto s = supplier();
  EXPECT_STREQ(refusal([&] { pay(s, 1); }).what(), "المبلغ أكبر من الدين المستحق للمورد.");  // nothing owed
  owe(s, 1000);
  EXPECT_STREQ(refusal([&] { pay(s, 1001); }).what(), "المبلغ أكبر من الدين المستحق للمورد.");
  for (const nlohmann::json& bad : {nlohmann::json(0), nlohmann::json(-5), nlohmann::json(2.5), nlohmann::json("5")}) {
    EXPECT_STREQ(refusal([&] { pay(s, bad); }).what(), "المبلغ غير صالح.") << bad;
  }
  EXPECT_STREQ(refusal([&] { pay("nobody", 1); }).what(), "المورد غير موجود.");
  EXPECT_STREQ(refusal([&] { pay(s, 10, "credit"); }).what(), "طريقة دفع غير معروفة.");
  EXPECT_EQ(refusal([&] {
              recordSupplierPayment(ctxFor(cashier), {.supplierId = s, .amount = 10, .method = "cash"});
            }).code(),
            "forbidden");

  // Paying exactly what is owed is allowed and brings the balance to zero, after which even 1 is
  // too much.
  pay(s, 1000, "card");
  EXPECT_EQ(balance(s), 0);
  EXPECT_STREQ(refusal([&] { pay(s, 1); }).what(), "المبلغ أكبر من الدين المستحق للمورد.");

  // A balance below zero (paid ahead) cannot be paid either.
  db->run("UPDATE suppliers SET balance = -300 WHERE id = ?", store::Params::array({s}));
  EXPECT_STREQ(refusal([&] { pay(s, 1); }).what(), "المبلغ أكبر من الدين المستحق للمورد.");
}

TEST_F(SuppliersTest, ACashPaymentLeavesTheSessionsDrawerAndIsJournalled) {
  const auto s = supplier("شركة الحليب");
  owe(s, 5000);
  pay(s, 1000);  // no session open: the debt goes down, no drawer moves
  EXPECT_EQ(count("cash_moves"), 0);
  EXPECT_EQ(balance(s), 4000);

  const auto session = openSession(ctxFor(cashier), 10000)["id"].get<std::string>();
  // The session was opened by the cashier and the payment is made by the manager; the drawer is
  // chosen by the id passed, not by who pays.
  pay(s, 2500, "cash", session);
  const auto move = db->get("SELECT kind, amount, reason, category FROM cash_moves WHERE session_id = ?",
                            store::Params::array({session}));
  ASSERT_TRUE(move);
  // The reason names the supplier, since this move has no purchase number to show.
  EXPECT_EQ((*move)["reason"], "دفعة للمورد شركة الحليب");
  EXPECT_EQ((*move)["category"], "أداء مورد");
  // 10000 - 2500. The earlier 1000, paid without a session, lowers the debt but not this drawer,
  // so the balance is 5000 - 1000 - 2500 = 1500.
  EXPECT_EQ(sessionSummary(ctxFor(manager), session).expectedCash, 7500);
  EXPECT_EQ(balance(s), 1500);

  const auto ledger = supplierLedger(ctxFor(cashier), s);
  ASSERT_EQ(ledger.size(), 3u);
  EXPECT_EQ(ledger[0]["amount"], -2500);
  EXPECT_EQ(ledger[0]["method"], "cash");
  // A payment made on its own settles the balance as a whole and points at no purchase, unlike the
  // payment row written by a part-paid purchase.
  EXPECT_TRUE(ledger[0]["ref_id"].is_null());
  const auto last = journal().back();
  EXPECT_EQ(last["type"], "supplier_payment");
  EXPECT_EQ(last["ref_id"], ledger[0]["id"]);
  // The digest has the positive amount handed over, while the ledger row it refers to holds -2500.
  EXPECT_EQ(last["digest"],
            digestOf({{"supplierId", s}, {"amount", 2500}, {"method", "cash"}, {"sessionId", session}}));
}

}  // namespace
}  // namespace qasirola::accounts
