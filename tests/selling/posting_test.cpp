/*
 * Drives postSale from request to stored rows and checks the sale, its lines, payments, stock
 * movements, customer ledger and journal. The fixture opens a session and stocks two products, and
 * most tests reuse one cart worth 5850 so that only the payments or the customer vary. Refusals
 * are checked for their message or code and, where it matters, for leaving the database as it was.
 * The checks run in a fixed order: session, pricing, discount limit, then payments. Amounts are
 * whole centimes and rates are basis points, so 1000 is 10 %.
 */
#include "selling/cart.h"
#include "selling/sale_posting.h"
#include "selling_fixture.h"

namespace qasirola::selling::testing {
namespace {

// The worked example's cart: 58,50 DH after a 10 % cart discount.
class PostingTest : public SellingTest {
 protected:
  void SetUp() override {
    SellingTest::SetUp();
    shirt = product({.name = "قميص", .price = 1500, .taxRate = 2000, .cost = 900, .openingQty = 10});
    book = product({.name = "كتاب", .price = 4000, .cost = 2500, .openingQty = 10});
    sessionId = openSession();
    // The example's 10 % is within a cashier's allowance here.
    setting("cashier_max_discount_bp", "2000");
  }

  // Gross is 2 x 1500 + 4000 = 7000. The book's own discount of 500 leaves 6500, and 10 % of that
  // is 650, so 5850 is due. No customer is set; tests that need one add it to the returned
  // request.
  SaleRequest example(std::vector<PaymentInput> payments) {
    return {.lines = {line(shirt, 2), line(book, 1, 500)},
            .cartDiscount = CartDiscount{"percent", 1000},
            .payments = std::move(payments)};
  }
  // Rows come back in the order they were inserted, so comparisons also pin the order in which
  // postSale writes the methods.
  std::vector<store::Row> payments(const std::string& saleId) {
    return db->all("SELECT method, amount FROM sale_payments WHERE sale_id = ? ORDER BY rowid", store::Params::array({saleId}));
  }
  // Uses the column names of the SELECT in payments() as keys, so that rows compare equal.
  static store::Row pay(const std::string& method, std::int64_t amount) { return {{"method", method}, {"amount", amount}}; }

  std::string shirt, book, sessionId;
};

TEST_F(PostingTest, WritesTheSaleAndEverythingItBrings) {
  const auto posted = postSale(ctxFor(cashier), example({{"cash", 10000}}));
  EXPECT_EQ(posted.number, 1);
  EXPECT_EQ(posted.total, 5850);
  // 10000 handed over less 5850 due.
  EXPECT_EQ(posted.change, 4150);
  EXPECT_EQ(posted.credit, 0);

  const auto sale = *db->get("SELECT * FROM sales WHERE id = ?", store::Params::array({posted.id}));
  EXPECT_EQ(sale["user_id"], cashier.id);
  EXPECT_EQ(sale["session_id"], sessionId);
  // The subtotal is the gross before any discount, and the discount joins the line's 500 with the
  // cart's 650. Tax is the part contained in the shirts' 2700 at 20 %: 2700 x 20 / 120 = 450. The
  // cost is 2 x 900 + 2500 = 4300.
  EXPECT_EQ(sale["subtotal"], 7000);
  EXPECT_EQ(sale["discount"], 1150);
  EXPECT_EQ(sale["tax"], 450);
  EXPECT_EQ(sale["cost_total"], 4300);
  // The sale keeps what was handed over, while its payment row below keeps the cash less the
  // change.
  EXPECT_EQ(sale["paid"], 10000);
  EXPECT_EQ(sale["change_due"], 4150);
  EXPECT_EQ(sale["status"], "completed");
  EXPECT_EQ(sale["channel"], "shop");
  EXPECT_TRUE(sale["customer_name"].is_null());

  const auto lines = db->all("SELECT name, qty, cart_discount, total FROM sale_lines WHERE sale_id = ? ORDER BY rowid",
                             store::Params::array({posted.id}));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["name"], "قميص");
  EXPECT_EQ(lines[0]["total"], 2700);
  // The cart discount is shared in proportion to the lines after their own discounts: 3000 and
  // 3500 give 300 and 350.
  EXPECT_EQ(lines[1]["cart_discount"], 350);

  EXPECT_EQ(payments(posted.id), (std::vector<store::Row>{pay("cash", 5850)}));
  EXPECT_EQ(qty(shirt), 8);
  EXPECT_EQ(qty(book), 9);
  // One movement for each of the two lines, whatever the quantity.
  EXPECT_EQ(count("SELECT count(*) FROM stock_movements WHERE kind = 'sale' AND ref_type = 'sale' AND ref_id = ?",
                  store::Params::array({posted.id})),
            2);
  // The highest seq is the latest entry, so the sale has to be the last thing journalled.
  const auto entry = *db->get("SELECT type, ref_id, user_id FROM journal ORDER BY seq DESC LIMIT 1");
  EXPECT_EQ(entry["type"], "sale");
  EXPECT_EQ(entry["ref_id"], posted.id);
  expectJournalIntact();

  EXPECT_EQ(postSale(ctxFor(cashier), example({{"cash", 5850}})).number, 2);
}

TEST_F(PostingTest, PaymentsAreKeptOnePerMethodWithChangeOnlyInCash) {
  // Entries of one method are added up, zero amounts are dropped, and rows are written as cash,
  // card, transfer, credit whatever the order given. In the first case 2000 + 5000 = 7000 is paid
  // against 5850; the change of 1150 comes off the cash, leaving 3850. In the third the two card
  // entries become 4000 and the sum is exactly 5850.
  const struct {
    std::vector<PaymentInput> given;
    std::vector<store::Row> rows;
    std::int64_t paid;
    std::int64_t change;
  } cases[] = {
      {{{"card", 2000}, {"cash", 5000}}, {pay("cash", 3850), pay("card", 2000)}, 7000, 1150},
      {{{"cash", 3000}, {"cash", 3000}}, {pay("cash", 5850)}, 6000, 150},
      {{{"credit", 850}, {"transfer", 1000}, {"card", 1000}, {"card", 3000}},
       {pay("card", 4000), pay("transfer", 1000), pay("credit", 850)}, 5850, 0},
      {{{"card", 0}, {"cash", 5850}}, {pay("cash", 5850)}, 5850, 0},
  };
  const auto customerId = customer("زبون");
  for (const auto& c : cases) {
    auto request = example(c.given);
    // The case with credit would be refused without a customer; the others are unaffected by
    // having one.
    request.customerId = customerId;
    const auto posted = postSale(ctxFor(cashier), request);
    EXPECT_EQ(payments(posted.id), c.rows);
    EXPECT_EQ(posted.change, c.change);
    EXPECT_EQ(db->value("SELECT paid FROM sales WHERE id = ?", store::Params::array({posted.id})), c.paid);
  }
  expectJournalIntact();
}

TEST_F(PostingTest, RefusesPaymentsInOrder) {
  // 6000 by card is refused because only cash can give change. 5000 + 800 = 5800 falls 50 short,
  // and no payments at all counts as underpaid too. "cod" is not a method the counter may post. In
  // the case with two faults, the negative amount of the first entry is reported, not the unknown
  // method of the second. Fractions of a centime are refused, not rounded.
  const struct {
    std::vector<PaymentInput> given;
    std::string message;
    std::string code;
  } cases[] = {
      {{{"card", 6000}}, "مبلغ البطاقة/التحويل/الكريدي أكبر من المطلوب.", "invalid"},
      {{{"cash", 5000}, {"card", 800}}, "المبلغ المدفوع أقل من المطلوب.", "underpaid"},
      {{}, "المبلغ المدفوع أقل من المطلوب.", "underpaid"},
      {{{"cod", 5850}}, "طريقة دفع غير معروفة.", "invalid"},
      {{{"cash", 5850.5}}, "مبلغ الدفع غير صالح.", "invalid"},
      {{{"cash", -1}, {"cod", 1}}, "مبلغ الدفع غير صالح.", "invalid"},
      {{{"credit", 5850}}, "اختر الزبون للبيع بالكريدي.", "customer_required"},
  };
  for (const auto& c : cases) {
    const auto error = refusal([&] { postSale(ctxFor(cashier), example(c.given)); });
    EXPECT_EQ(error.what(), c.message);
    EXPECT_EQ(error.code(), c.code);
  }
  // None of the refusals may leave a sale behind.
  EXPECT_EQ(count("SELECT count(*) FROM sales"), 0);
}

TEST_F(PostingTest, CreditSaleRespectsTheLimitAndFillsTheLedger) {
  const auto customerId = customer("سعيد", 10000, "0612345678");
  // Sets the debt directly, without a ledger entry, so that the ledger query below finds just the
  // row of the posted sale.
  db->run("UPDATE customers SET balance = 8000 WHERE id = ?", store::Params::array({customerId}));
  const auto tea = product({.name = "شاي", .price = 1000, .openingQty = 10});
  // Each unit costs 1000 and is paid entirely on credit, so `units` sets the new debt. The
  // free-text name is passed to show that the chosen customer's record wins over it.
  auto creditSale = [&](double units) {
    return postSale(ctxFor(cashier), {.lines = {line(tea, units)},
                                      .payments = {{"credit", units * 1000}},
                                      .customerId = customerId,
                                      .customerName = std::string("ignored")});
  };

  // 8000 + 3000 = 11000 is above the limit of 10000.
  const auto error = refusal([&] { creditSale(3); });
  EXPECT_EQ(error.what(), std::string("تجاوز سقف الكريدي للزبون سعيد."));
  EXPECT_EQ(error.code(), "credit_limit");

  // 8000 + 2000 reaches the limit exactly, which is still allowed. The refused attempt before it
  // added nothing to the balance, or this sale would fail as well.
  const auto posted = creditSale(2);
  EXPECT_EQ(posted.credit, 2000);
  EXPECT_EQ(db->value("SELECT balance FROM customers WHERE id = ?", store::Params::array({customerId})), 10000);
  const auto ledger = *db->get("SELECT kind, amount, ref_id, session_id FROM customer_ledger WHERE customer_id = ?",
                               store::Params::array({customerId}));
  EXPECT_EQ(ledger["kind"], "sale");
  EXPECT_EQ(ledger["amount"], 2000);
  EXPECT_EQ(ledger["ref_id"], posted.id);
  EXPECT_EQ(ledger["session_id"], sessionId);
  const auto sale = *db->get("SELECT customer_name, customer_phone, credit FROM sales WHERE id = ?",
                             store::Params::array({posted.id}));
  // Name and phone are copied from the customer's record onto the sale.
  EXPECT_EQ(sale["customer_name"], "سعيد");
  EXPECT_EQ(sale["customer_phone"], "0612345678");
  EXPECT_EQ(sale["credit"], 2000);

  // A limit of 0 means none; an unknown customer is refused before anything is written.
  db->run("UPDATE customers SET credit_limit = 0 WHERE id = ?", store::Params::array({customerId}));
  // The balance goes from 10000 to 15000, which the earlier limit would have refused.
  EXPECT_NO_THROW(creditSale(5));
  auto unknown = refusal([&] {
    postSale(ctxFor(cashier), {.lines = {line(tea)}, .payments = {{"credit", 1000}}, .customerId = "nobody"});
  });
  EXPECT_EQ(unknown.what(), std::string("الزبون غير موجود."));
  expectJournalIntact();
}

TEST_F(PostingTest, FreeTextCustomerIsKeptWhenNoCustomerIsChosen) {
  auto request = example({{"cash", 5850}});
  request.customerName = "زائر";
  request.customerPhone = "0600000000";
  request.note = "هدية";
  const auto posted = postSale(ctxFor(cashier), request);
  const auto sale = *db->get("SELECT customer_id, customer_name, customer_phone, note FROM sales WHERE id = ?",
                             store::Params::array({posted.id}));
  // The typed name and phone are stored on the sale itself; no customer is linked.
  EXPECT_TRUE(sale["customer_id"].is_null());
  EXPECT_EQ(sale["customer_name"], "زائر");
  EXPECT_EQ(sale["customer_phone"], "0600000000");
  EXPECT_EQ(sale["note"], "هدية");
}

TEST_F(PostingTest, CashierDiscountLimitGivesWayToAManagersApproval) {
  setting("cashier_max_discount_bp", "1000");
  const auto item = product({.name = "سلعة", .price = 10000, .openingQty = 10});
  // Cash always covers the full price, so a refusal can only come from the discount.
  auto sale = [&](const store::DomainContext& ctx, double discount) {
    return postSale(ctx, {.lines = {line(item)},
                          .cartDiscount = CartDiscount{"amount", discount},
                          .payments = {{"cash", 10000}}});
  };
  // 1000 of 10000 is exactly 10 %, and the limit is inclusive; one centime more is refused.
  EXPECT_NO_THROW(sale(ctxFor(cashier), 1000));
  const auto error = refusal([&] { sale(ctxFor(cashier), 1001); });
  EXPECT_EQ(error.what(), std::string("الخصم يتجاوز الحد المسموح للكاشير (10%)."));
  EXPECT_EQ(error.code(), "discount_limit");
  // Another cashier's PIN does not count; a manager's does, and managers have no limit.
  EXPECT_EQ(refusal([&] { sale(ctxFor(cashier, cashier), 1001); }).code(), "discount_limit");
  EXPECT_NO_THROW(sale(ctxFor(cashier, manager), 5000));
  EXPECT_NO_THROW(sale(ctxFor(manager), 9000));

  setting("cashier_max_discount_bp", "");
  // An empty setting counts as 0 %, so even one centime needs approval.
  EXPECT_EQ(refusal([&] { sale(ctxFor(cashier), 1); }).what(), std::string("الخصم يتجاوز الحد المسموح للكاشير (0%)."));
}

// The flag the counter asks a PIN from and the refusal of the sale come from one rule: at the
// limit a cashier needs nobody, one centime above a manager; owners and managers have no limit.
TEST_F(PostingTest, PricedCartFlagsExactlyTheDiscountsThatPostingRefuses) {
  setting("cashier_max_discount_bp", "1000");
  const auto item = product({.name = "سلعة", .price = 10000, .openingQty = 100});
  struct Case {
    const char* who;
    double discount;
    bool needsApproval;
  };
  const Case cases[] = {
      {"cashier", 999, false}, {"cashier", 1000, false}, {"cashier", 1001, true}, {"cashier", 0, false},
      {"manager", 999, false}, {"manager", 1000, false}, {"manager", 1001, false},
      {"owner", 999, false},   {"owner", 1000, false},   {"owner", 9000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.who) + " " + std::to_string(c.discount));
    // Both branches yield fixture members, so the reference binds to the actor itself without a
    // copy.
    const auto& actor = std::string(c.who) == "cashier" ? cashier : std::string(c.who) == "manager" ? manager : owner;
    // One request feeds both calls, so the flag and the refusal are judged on the same cart.
    const SaleRequest request{.lines = {line(item)},
                              .cartDiscount = CartDiscount{"amount", c.discount},
                              .payments = {{"cash", 10000}}};
    EXPECT_EQ(priceCart(ctxFor(actor), request.lines, request.cartDiscount).discountNeedsApproval, c.needsApproval);
    if (c.needsApproval) {
      EXPECT_EQ(refusal([&] { postSale(ctxFor(actor), request); }).code(), "discount_limit");
      // Approval has to clear the flag as well as let the sale through, or the counter would keep
      // asking for a PIN.
      EXPECT_FALSE(priceCart(ctxFor(actor, manager), request.lines, request.cartDiscount).discountNeedsApproval);
      EXPECT_NO_THROW(postSale(ctxFor(actor, manager), request));
    } else {
      EXPECT_NO_THROW(postSale(ctxFor(actor), request));
    }
  }
  // An empty or unreadable setting allows a cashier nothing.
  for (const char* limit : {"", "abc"}) {
    // Text that is no number is read as 0, not as "no limit".
    setting("cashier_max_discount_bp", limit);
    EXPECT_TRUE(priceCart(ctxFor(cashier), {line(item)}, CartDiscount{"amount", 1}).discountNeedsApproval);
  }
}

TEST_F(PostingTest, AWalkInCustomersNameAndPhoneAreCleaned) {
  struct Case {
    std::optional<std::string> name, phone;
    nlohmann::json storedName, storedPhone;
  };
  // Names are trimmed, cut at 60 characters and stored as null when nothing is left. Phones lose
  // spaces, dots and dashes but keep a leading plus. One that is too short or holds a letter
  // becomes null, and the sale still goes through.
  const Case cases[] = {
      {"  Ali  ", "06 12 34 56 78", "Ali", "0612345678"},
      {"", "+212-612.345.678", nullptr, "+212612345678"},
      {"   ", "0612", nullptr, nullptr},
      {std::string(70, 'x'), "06 12 34 56 7a", std::string(60, 'x'), nullptr},
      {std::nullopt, std::nullopt, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // Each posting takes two shirts, so the five cases use up the opening stock of 10; a sixth
    // would take it below zero.
    auto request = example({{"cash", 5850}});
    request.customerName = c.name;
    request.customerPhone = c.phone;
    const auto posted = postSale(ctxFor(cashier), request);
    const auto sale = *db->get("SELECT customer_name, customer_phone FROM sales WHERE id = ?", store::Params::array({posted.id}));
    EXPECT_EQ(sale["customer_name"], c.storedName);
    EXPECT_EQ(sale["customer_phone"], c.storedPhone);
  }
}

TEST_F(PostingTest, ChecksComeInOrderBeforeAnyWrite) {
  // Without a session nothing else is looked at, not even an empty cart.
  accounts::closeSession(ctxFor(cashier), 0);
  auto error = refusal([&] { postSale(ctxFor(cashier), {.lines = {}, .payments = {}}); });
  EXPECT_EQ(error.what(), std::string("افتح الصندوق قبل البيع."));
  EXPECT_EQ(error.code(), "no_session");
  // Reopened because otherwise each refusal below would be no_session.
  openSession();
  // Pricing comes before the payments.
  error = refusal([&] { postSale(ctxFor(cashier), {.lines = {line(shirt, 0)}, .payments = {{"cod", 1}}}); });
  EXPECT_EQ(error.what(), std::string("الكمية غير صالحة."));
  // The discount limit comes before the payments.
  setting("cashier_max_discount_bp", "0");
  // "cod" would be refused as an unknown method if the payments were looked at first.
  error = refusal([&] { postSale(ctxFor(cashier), example({{"cod", 1}})); });
  EXPECT_EQ(error.code(), "discount_limit");
  // A role without `sell` is refused first.
  error = refusal([&] { postSale(ctxFor({"x", "ضيف", "guest"}), example({{"cash", 5850}})); });
  EXPECT_EQ(error.code(), "forbidden");
}

TEST_F(PostingTest, AStockRefusalOnTheThirdLineLeavesNothing) {
  setting("allow_negative_stock", "0");
  const auto empty = product({.name = "نفد", .price = 1000});
  // Creating products with opening stock may already have written movements and entries, so the
  // counts are compared with this snapshot instead of with zero.
  const auto before = db->all("SELECT (SELECT count(*) FROM stock_movements) AS movements, (SELECT count(*) FROM journal) AS entries");
  const auto error = refusal([&] {
    // The first two lines have stock and 10000 covers the 6500 due, so the third line is the sole
    // reason to refuse.
    postSale(ctxFor(cashier), {.lines = {line(shirt), line(book), line(empty)}, .payments = {{"cash", 10000}}});
  });
  EXPECT_EQ(error.code(), "stock");
  // A table name cannot be a bound parameter, so it is joined into the text from this fixed list.
  for (const char* table : {"sales", "sale_lines", "sale_payments"}) {
    EXPECT_EQ(count(std::string("SELECT count(*) FROM ") + table), 0) << table;
  }
  EXPECT_EQ(db->all("SELECT (SELECT count(*) FROM stock_movements) AS movements, (SELECT count(*) FROM journal) AS entries"),
            before);
  EXPECT_EQ(qty(shirt), 10);
  EXPECT_EQ(qty(book), 10);
  // The sale number is given back with everything else: the counter has no value and the next sale
  // is still number 1, which keeps the numbering free of gaps.
  EXPECT_TRUE(db->value("SELECT value FROM counters WHERE name = 'sale'").is_null());
  EXPECT_EQ(sell({line(shirt)}).number, 1);
}

TEST_F(PostingTest, OptionsAndUntrackedProductsMoveWhatTheyTrack) {
  setting("allow_negative_stock", "0");
  const auto jacket = product({.name = "سترة", .price = 20000, .openingQty = 5});
  // The product and each of its options hold their own stock of 5, and a sale has to lower all
  // three together.
  const auto red = variant(jacket, "color", "أحمر", 0, 5);
  const auto large = variant(jacket, "size", "L", 0, 5);
  const auto service = product({.name = "خدمة", .price = 500, .trackStock = false});

  // The service has no stock and negative stock is off, yet it sells, because untracked products
  // skip the stock check.
  const auto posted = sell({{.productId = jacket, .colorId = red, .sizeId = large, .qty = 2}, line(service, 3)});
  EXPECT_EQ(qty(jacket), 3);
  EXPECT_EQ(qty(jacket, red), 3);
  EXPECT_EQ(qty(jacket, large), 3);
  // Three movements: jacket, colour and size. The service adds none.
  EXPECT_EQ(count("SELECT count(*) FROM stock_movements WHERE ref_id = ?", store::Params::array({posted.id})), 3);
  expectJournalIntact();
}

}  // namespace
}  // namespace qasirola::selling::testing
#include "store/text.h"
