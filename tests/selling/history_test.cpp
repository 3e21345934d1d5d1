/*
 * Posts sales through the fixture and reads them back with searchSales and saleDetail, checking
 * who sees which rows, how filters combine and what a sale's detail holds. Each test opens a
 * session before it sells, and numbers run from 1 in posting order, so the expected lists can name
 * sales by number. Website orders are imitated by posting an ordinary sale and then changing its
 * channel and remote order id with direct SQL.
 */
#include "selling/returns.h"
#include "selling/sales_history.h"
#include "selling_fixture.h"

namespace qasirola::selling::testing {
namespace {

class HistoryTest : public SellingTest {
 protected:
  void SetUp() override {
    SellingTest::SetUp();
    // 100 units cover the largest test here, which sells twelve.
    item = product({.name = "قلم", .price = 500, .openingQty = 100});
  }
  // Keeps the order of the rows, so comparing the result checks the sorting as well as the
  // selection.
  std::vector<std::int64_t> numbers(const std::vector<store::Row>& rows) {
    std::vector<std::int64_t> result;
    for (const auto& row : rows) result.push_back(row["number"].get<std::int64_t>());
    return result;
  }
  std::string item;
};

TEST_F(HistoryTest, OnlyReportsSeeBeyondTheOpenSession) {
  const auto first = openSession();
  sell({line(item)});
  sell({line(item)});
  accounts::closeSession(ctxFor(cashier), 1000);

  // A cashier outside any open session sees nothing; an owner sees everything, newest first.
  EXPECT_TRUE(searchSales(ctxFor(cashier), {}).empty());
  EXPECT_EQ(numbers(searchSales(ownerCtx(), {})), (std::vector<std::int64_t>{2, 1}));

  openSession();
  sell({line(item)});
  // The session decides, not the seller: the cashier finds sale 3 although its user_name, checked
  // below, is the owner's.
  EXPECT_EQ(numbers(searchSales(ctxFor(cashier), {})), (std::vector<std::int64_t>{3}));
  EXPECT_EQ(numbers(searchSales(ctxFor(cashier), {.sessionId = first})), (std::vector<std::int64_t>{2, 1}));
  // The second actor is the approver; a manager's approval opens every session to the cashier.
  EXPECT_EQ(numbers(searchSales(ctxFor(cashier, manager), {})), (std::vector<std::int64_t>{3, 2, 1}));
  EXPECT_EQ(numbers(searchSales(ownerCtx(), {.sessionId = first})), (std::vector<std::int64_t>{2, 1}));
  // A limit of 0 is raised to one row; it means neither "no rows" nor "no limit".
  EXPECT_EQ(numbers(searchSales(ownerCtx(), {.limit = 0})), (std::vector<std::int64_t>{3}));

  const auto row = searchSales(ownerCtx(), {.limit = 1})[0];
  EXPECT_EQ(row["user_name"], "المالك");
  EXPECT_TRUE(row.contains("refunded_total"));
  EXPECT_TRUE(row.contains("channel"));
}

TEST_F(HistoryTest, FiltersBySearchChannelAndPeriod) {
  openSession();
  // The phone contains "1", "12" and "1234", so the short searches below can hit sale 12 through
  // it.
  const auto ali = customer("علي بناني", 0, "0661234567");
  for (int i = 0; i < 11; ++i) sell({line(item)});
  sell({line(item)}, std::nullopt, ali);  // number 12
  // Sale 3 becomes the one online sale; its remote order id is searchable with or without the "#".
  db->run("UPDATE sales SET channel = 'online', remote_order_id = 555 WHERE number = 3");
  // Sale 5's own timestamp serves as the period boundary, which works only while consecutive sales
  // get different times.
  const auto created = db->value("SELECT created_at FROM sales WHERE number = 5").get<std::string>();

  // Numbers match whole: "1" finds sale 1 but not 10 or 11, and 12 only by its phone. Filters must
  // all hold, so "#3" within the shop channel finds nothing. The period includes `from` and
  // excludes `to`: equal bounds are empty, and `to` at sale 5 stops at 4.
  const struct {
    SalesQuery query;
    std::vector<std::int64_t> found;
  } cases[] = {
      {{.search = "#12"}, {12}},
      {{.search = " 12 "}, {12}},
      {{.search = "\u00a012\u202f"}, {12}},  // a pasted number keeps its no-break spaces
      {{.search = "1"}, {12, 1}},  // the number, or a phone that contains it
      {{.search = "555"}, {3}},
      {{.search = "#555"}, {3}},
      {{.search = "1234"}, {12}},
      {{.search = "بناني"}, {12}},
      {{.search = "nobody"}, {}},
      {{.channel = "online"}, {3}},
      {{.channel = "shop", .search = "#3"}, {}},
      {{.from = created, .to = created}, {}},
      {{.channel = "shop", .from = created, .limit = 2}, {12, 11}},
      {{.to = created}, {4, 3, 2, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numbers(searchSales(ownerCtx(), c.query)), c.found) << c.query.search.value_or("");
  }
}

TEST_F(HistoryTest, DetailCarriesLinesPaymentsAndReturns) {
  openSession();
  const auto other = product({.name = "دفتر", .price = 1500, .openingQty = 10});
  // 2 x 1500 + 500 = 3500, paid exactly by 2000 in cash and 1500 by card.
  const auto sale = postSale(ownerCtx(), {.lines = {line(other, 2), line(item, 1)},
                                          .payments = {{"cash", 2000}, {"card", 1500}}});
  // A return refers to the sale line, not the product, so the line's id has to be looked up first.
  const auto lineId = db->value("SELECT id FROM sale_lines WHERE sale_id = ? AND product_id = ?",
                                store::Params::array({sale.id, item}))
                          .get<std::string>();
  postReturn(ownerCtx(), {.saleId = sale.id, .lines = {{lineId, 1}}, .method = "card", .restock = true, .reason = "عيب"});

  const auto detail = *saleDetail(ctxFor(cashier), sale.id);
  EXPECT_EQ(detail["sale"]["number"], sale.number);
  EXPECT_EQ(detail["sale"]["user_name"], "المالك");
  EXPECT_EQ(detail["sale"]["status"], "partially_refunded");
  ASSERT_EQ(detail["lines"].size(), 2u);
  EXPECT_EQ(detail["lines"][0]["name"], "دفتر");
  EXPECT_EQ(detail["lines"][1]["returned_qty"], 1);
  EXPECT_EQ(detail["payments"], nlohmann::json::parse(R"([{"method":"cash","amount":2000},{"method":"card","amount":1500}])"));
  ASSERT_EQ(detail["returns"].size(), 1u);
  EXPECT_EQ(detail["returns"][0]["total"], 500);
  EXPECT_EQ(detail["returns"][0]["refund_method"], "card");
  EXPECT_EQ(detail["returns"][0]["reason"], "عيب");
  EXPECT_TRUE(detail["online"].is_null());

  // An unknown id gives an empty optional, not an exception.
  EXPECT_FALSE(saleDetail(ownerCtx(), "no-such-sale"));
}

TEST_F(HistoryTest, DetailSaysWhetherAReturnNeedsAManager) {
  openSession();
  const auto sale = postSale(ownerCtx(), {.lines = {line(item)}, .payments = {{"cash", 1000000}}});
  struct Case {
    const store::Actor* actor;
    const char* cashierCanRefund;
    bool needsApproval;
  };
  // Only "1" lets a cashier refund alone; "yes" counts as no. Owner and manager need no approval
  // even at "0".
  for (const auto& c : {Case{&owner, "0", false}, Case{&manager, "0", false}, Case{&cashier, "0", true},
                        Case{&cashier, "1", false}, Case{&cashier, "yes", true}}) {
    setting("cashier_can_refund", c.cashierCanRefund);
    SCOPED_TRACE(c.actor->role + " " + c.cashierCanRefund);
    EXPECT_EQ((*saleDetail(ctxFor(*c.actor), sale.id))["returnNeedsApproval"], c.needsApproval);
  }
}

TEST_F(HistoryTest, DetailOfAWebsiteOrderShowsItsDelivery) {
  openSession();
  const auto sale = sell({line(item)});
  db->run("UPDATE sales SET channel = 'online', remote_order_id = 77 WHERE id = ?", store::Params::array({sale.id}));
  // Two delivery cycles of one order differ in city, which shows which of them the detail picks:
  // the later one.
  for (int cycle = 1; cycle <= 2; ++cycle) {
    db->run(R"(INSERT INTO online_orders (id, remote_order_id, cycle, sale_id, delivered_at, city, total, delivery_fee,
               balance, imported_at) VALUES (?, 77, ?, ?, '2026-03-01T12:00:00.000Z', ?, 500, 2000, 500, ?))",
            store::Params::array({store::newId(), cycle, sale.id, cycle == 1 ? "فاس" : "الرباط", tick()}));
  }
  const auto online = (*saleDetail(ownerCtx(), sale.id))["online"];
  EXPECT_EQ(online["remote_order_id"], 77);
  EXPECT_EQ(online["city"], "الرباط");
  EXPECT_EQ(online["delivery_fee"], 2000);
  // The insert sets neither payment nor status, so these two values are filled in without it.
  EXPECT_EQ(online["payment"], "cod");
  EXPECT_EQ(online["status"], "sold");
}

}  // namespace
}  // namespace qasirola::selling::testing
