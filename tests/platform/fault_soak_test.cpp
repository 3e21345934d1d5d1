// A long day at a busy till whose platform fails three calls in ten, in every way it can fail:
// nothing the counter did may be lost or counted twice on the platform, and once the faults stop
// the till and the platform agree on every quantity.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "accounts/reports.h"
#include "accounts/reports_period.h"
#include "accounts/session_summary.h"
#include "accounts/sessions.h"
#include "platform/online_orders.h"
#include "platform/pairing.h"
#include "platform/sync_client.h"
#include "platform/transport.h"
#include "platform_sim.h"
#include "selling/delivery_orders.h"
#include "selling/selling_fixture.h"
#include "store/sync_state.h"

namespace qasirola::platform::testing {
namespace {

using namespace std::chrono_literals;

// Runs the pass's database steps in place, and remembers what each forced save wrote to the vault.
class SavingShop : public ShopAccess {
 public:
  explicit SavingShop(store::Database& db) : db_(db) {}
  void run(const std::function<void(store::Database&)>& step) override { step(db_); }
  void persist() override {
    ++saves;
    db_.each("SELECT id FROM stock_movements", nullptr, [&](const store::Database::Columns& c) { saved.insert(c.text(0)); });
  }
  int saves = 0;
  std::set<std::string> saved;  // movement ids that were in the vault when a save completed

 private:
  store::Database& db_;
};

class FaultSoak : public selling::testing::SellingTest {
 protected:
  void SetUp() override {
    SellingTest::SetUp();
    sim.start();
    for (int i = 0; i < kProducts; ++i) {
      sim::SimProduct p;
      p.name = "منتج " + std::to_string(i);
      p.barcode = std::to_string(6110000000000 + i);
      p.price = 500 + 100 * i;
      p.stockQuantity = kOpeningStock;
      remoteIds.push_back(sim.addProduct(p));
    }
    shop = std::make_unique<SavingShop>(*db);
    openSession();
    transport = platformTransport(sim.baseUrl(), 400);
    pairAgain();
    SyncClient(*shop, *transport).syncOnce();
    for (auto remoteId : remoteIds) {
      localIds.push_back(db->value("SELECT id FROM products WHERE remote_id = ?", store::Params::array({remoteId})).get<std::string>());
    }
  }

  void pairAgain() { pair(*shop, *transport, sim.baseUrl(), sim.issuePairingCode(), "Caisse 1"); }

  // One pass; a 401 unpairs the till, and the shopkeeper pairs it again with a fresh code.
  void passIgnoringFaults() {
    try {
      SyncClient(*shop, *transport).syncOnce();
    } catch (const std::exception&) {
    }
    // Pairing goes through the failing platform too: the shopkeeper tries again until it works.
    for (int attempt = 0; attempt < 20 && !store::getSyncState(*db, "token"); ++attempt) {
      try {
        pairAgain();
      } catch (const std::exception&) {
      }
    }
    ASSERT_TRUE(store::getSyncState(*db, "token"));
  }

  // 30 % of the platform's calls fail, in every mode the simulator knows.
  void failEverything(std::uint32_t seed, std::chrono::milliseconds timeoutDelay, std::chrono::milliseconds slowDelay) {
    sim::FaultPlan faults;
    faults.rate = 0.3;
    faults.seed = seed;
    faults.modes = {sim::FaultMode::timeout,     sim::FaultMode::server_error, sim::FaultMode::unauthorized,
                    sim::FaultMode::unprocessable, sim::FaultMode::broken_json, sim::FaultMode::drop,
                    sim::FaultMode::applied_then_dropped, sim::FaultMode::duplicate, sim::FaultMode::slow};
    faults.timeoutDelay = timeoutDelay;
    faults.slowDelay = slowDelay;
    sim.setFaults(faults);
  }

  std::int64_t pending() {
    return count("SELECT count(*) FROM stock_movements WHERE sync_state = 'pending'") +
           count("SELECT count(*) FROM outbox WHERE state = 'pending'");
  }

  static constexpr int kProducts = 12;
  static constexpr std::int64_t kOpeningStock = 100000;
  sim::PlatformSim sim;
  std::unique_ptr<SavingShop> shop;
  std::unique_ptr<PlatformTransport> transport;
  std::vector<std::int64_t> remoteIds;
  std::vector<std::string> localIds;
};

TEST_F(FaultSoak, TenThousandSalesAndFiveHundredOrdersThroughAFailingPlatformArriveExactlyOnce) {
  failEverything(17, 600ms, 50ms);

  std::mt19937 random(4);
  for (int sale = 1; sale <= 10000; ++sale) {
    const auto& product = localIds[random() % localIds.size()];
    sell({line(product, 1 + static_cast<double>(random() % 3))});
    if (sale % 20 == 0) {
      selling::createDeliveryOrder(ctxFor(cashier), {.customerName = "زبون " + std::to_string(sale),
                                                     .customerPhone = "0612345678",
                                                     .cityId = 1,
                                                     .lines = {line(product)}});
    }
    if (sale % 100 == 0) passIgnoringFaults();
  }

  sim.clearFaults();
  const auto unsettled = [&] { return pending() + count("SELECT count(*) FROM outbox WHERE state = 'failed'"); };
  for (int pass = 0; pass < 100 && unsettled() > 0; ++pass) {
    // Orders the platform refused while it was failing are sent again by hand, as from their tab.
    for (const auto& row : db->all("SELECT id FROM outbox WHERE state = 'failed'")) {
      selling::retryDeliveryOrder(*db, row["id"].get<std::string>());
    }
    passIgnoringFaults();
  }
  passIgnoringFaults();  // the feed catches up with the last movements
  ASSERT_EQ(pending(), 0);

  // Every movement of the till reached the platform once, with its own quantity, and had been saved
  // in the vault before it was sent.
  const auto applied = sim.appliedMovements();
  std::int64_t linked = 0;
  db->each("SELECT id, delta FROM stock_movements WHERE sync_state = 'synced'", nullptr,
           [&](const store::Database::Columns& c) {
             ++linked;
             const auto found = applied.find(c.text(0));
             ASSERT_NE(found, applied.end()) << c.text(0);
             EXPECT_EQ(found->second.delta, c.integer(1));
           });
  EXPECT_EQ(static_cast<std::int64_t>(applied.size()), linked);
  for (const auto& [id, movement] : applied) EXPECT_TRUE(shop->saved.contains(id)) << id << " sent before it was saved";

  // Every order exists once on the platform, under the till's own id, and the till holds its answer.
  const auto orders = sim.orders();
  EXPECT_EQ(orders.size(), 500u);
  db->each("SELECT id, state, result FROM outbox", nullptr, [&](const store::Database::Columns& c) {
    EXPECT_EQ(c.text(1), "done") << c.text(0);
    const auto found = orders.find(c.text(0));
    ASSERT_NE(found, orders.end()) << c.text(0);
    // A 2xx answer whose body broke on the way still settles the order, without its number.
    const auto answered = nlohmann::json::parse(c.text(2))["order_id"];
    if (!answered.is_null()) {
      EXPECT_EQ(answered, found->second.orderId);
    }
  });

  // The two sides agree on every quantity.
  for (std::size_t i = 0; i < remoteIds.size(); ++i) {
    const auto level = sim.stock(sim::ItemKind::product, remoteIds[i]);
    ASSERT_TRUE(level);
    EXPECT_EQ(qty(localIds[i]), level->quantity) << "product " << i;
  }
  expectJournalIntact();
}

// Website orders delivered, returned, cancelled and delivered again while the platform fails: each
// delivery becomes one sale and each reversal one return, whatever was lost or repeated on the way,
// and once settled in cash the drawer and the reports agree with the sales themselves.
TEST_F(FaultSoak, TwoThousandWebsiteOrdersThroughAFailingPlatformAreTakenInExactlyOnce) {
  failEverything(23, 450ms, 5ms);

  // The platform's own view: which reports the till acknowledged as applied.
  const auto appliedOnSim = [&](std::int64_t orderId, const std::string& action) {
    bool applied = false;
    for (const auto& r : sim.onlineRecords()) {
      if (r.orderId == orderId && r.action == action) applied = r.applied;  // the latest cycle wins
    }
    return applied;
  };

  std::mt19937 random(9);
  std::vector<std::int64_t> delivered;
  std::set<std::int64_t> reversed, redelivered;
  std::int64_t imports = 0;
  for (int order = 1; order <= 2000; ++order) {
    sim::SimOnlineOrder o;
    const int lines = 1 + static_cast<int>(random() % 3);
    for (int l = 0; l < lines; ++l) {
      sim::SimOnlineLine line;
      line.productId = remoteIds[random() % remoteIds.size()];
      line.quantity = 1 + static_cast<std::int64_t>(random() % 3);
      o.lines.push_back(line);
    }
    o.payment = order % 3 == 0 ? "paid" : "cod";
    o.deliveryPrice = order % 2 == 0 ? 2000 : 0;
    o.customerName = "زبون " + std::to_string(order);
    o.customerPhone = "0612345678";
    o.city = "الدار البيضاء";
    delivered.push_back(sim.deliverOnlineOrder(o));
    ++imports;
    if (order % 50 != 0) continue;
    passIgnoringFaults();
    // The shop takes back about a quarter of what the till has taken in, and delivers a few again.
    for (int k = 0; k < 16; ++k) {
      const auto id = delivered[random() % delivered.size()];
      if (reversed.contains(id) || !appliedOnSim(id, "import")) continue;
      sim.reverseOnlineOrder(id, k % 2 == 0 ? "returned" : "cancelled");
      reversed.insert(id);
    }
    for (auto id : reversed) {
      if (redelivered.size() * 5 >= reversed.size() || redelivered.contains(id)) continue;
      if (!appliedOnSim(id, "reverse")) continue;
      sim.redeliverOnlineOrder(id);
      redelivered.insert(id);
      ++imports;
    }
  }
  const auto unacknowledged = [&] {
    std::int64_t n = 0;
    for (const auto& r : sim.onlineRecords()) n += r.applied ? 0 : 1;
    return n;
  };
  for (int pass = 0; pass < 200 && unacknowledged() > 0; ++pass) passIgnoringFaults();
  sim.clearFaults();
  passIgnoringFaults();
  ASSERT_EQ(unacknowledged(), 0);
  EXPECT_GE(reversed.size(), 400u);
  EXPECT_GE(redelivered.size(), 50u);

  // Every delivery once, every reversal once, and the platform saw each acknowledged as applied.
  const auto records = sim.onlineRecords();
  EXPECT_EQ(static_cast<std::int64_t>(records.size()),
            imports + static_cast<std::int64_t>(reversed.size()));
  for (const auto& r : records) {
    SCOPED_TRACE(std::to_string(r.orderId) + "/" + std::to_string(r.cycle) + " " + r.action);
    ASSERT_FALSE(r.acks.empty());
    EXPECT_EQ(r.acks.back()["status"], "applied") << r.acks.back().dump();
    const auto row = db->get("SELECT sale_id, return_id, status FROM online_orders WHERE remote_order_id = ? AND cycle = ?",
                             store::Params::array({r.orderId, r.cycle}));
    ASSERT_TRUE(row);
    if (r.action == "reverse") {
      EXPECT_EQ((*row)["status"], "reversed");
      EXPECT_EQ(count("SELECT count(*) FROM returns WHERE sale_id = '" + (*row)["sale_id"].get<std::string>() + "'"), 1);
    }
  }
  EXPECT_EQ(count("SELECT count(*) FROM online_orders"), imports);
  EXPECT_EQ(count("SELECT count(*) FROM sales WHERE channel = 'online'"), imports);
  EXPECT_EQ(count("SELECT count(DISTINCT sale_id) FROM online_orders"), imports);
  EXPECT_EQ(count("SELECT count(*) FROM online_orders WHERE status = 'reversed'"), static_cast<std::int64_t>(reversed.size()));
  EXPECT_EQ(count("SELECT count(*) FROM returns r JOIN sales s ON s.id = r.sale_id WHERE s.channel = 'online'"),
            static_cast<std::int64_t>(reversed.size()));

  // The delivery company's money, collections and paybacks, counted into the open drawer in batches.
  const auto ctx = ctxFor(owner);
  const auto session = db->value("SELECT id FROM sessions WHERE closed_at IS NULL").get<std::string>();
  const auto before = accounts::sessionSummary(ctx, session);
  std::vector<std::string> due, payback;
  for (const auto& row : db->all("SELECT id, balance FROM online_orders WHERE settled_at IS NULL ORDER BY id")) {
    (row["balance"].get<std::int64_t>() > 0 ? due : payback).push_back(row["id"].get<std::string>());
  }
  ASSERT_FALSE(due.empty());
  ASSERT_FALSE(payback.empty());
  std::int64_t settledSum = 0;
  const auto settle = [&](std::vector<std::string> ids) {
    const auto result = settleOnlineOrders(ctx, {.ids = std::move(ids), .method = "cash"});
    EXPECT_EQ(result.fee, 0);
    settledSum += result.received;
  };
  for (std::size_t from = 0; from < due.size(); from += 400) {
    settle({due.begin() + static_cast<std::ptrdiff_t>(from),
            due.begin() + static_cast<std::ptrdiff_t>(std::min(due.size(), from + 400))});
  }
  settle(payback);
  EXPECT_EQ(count("SELECT count(*) FROM online_orders WHERE settled_at IS NULL OR balance <> 0"), 0);
  const auto after = accounts::sessionSummary(ctx, session);
  EXPECT_EQ(after.onlineCash - before.onlineCash, settledSum);
  EXPECT_EQ(after.expectedCash - before.expectedCash, settledSum);
  EXPECT_EQ(count("SELECT coalesce(sum(amount), 0) FROM online_settlements WHERE method = 'cash' AND session_id = '" + session + "'"),
            after.onlineCash);
  // What the delivery company holds is what was cash on delivery, less what came back.
  EXPECT_EQ(settledSum, count("SELECT coalesce(sum(CASE WHEN payment = 'cod' AND status = 'sold' THEN total "
                              "WHEN payment = 'paid' AND status = 'reversed' THEN -total ELSE 0 END), 0) FROM online_orders"));

  // The reports' online channel is the online sales and their returns.
  const auto period = accounts::dateRange(
      db->value("SELECT date(min(created_at), '-1 day') FROM (SELECT created_at FROM sales UNION ALL SELECT created_at FROM returns)").get<std::string>(),
      db->value("SELECT date(max(created_at), '+1 day') FROM (SELECT created_at FROM sales UNION ALL SELECT created_at FROM returns)").get<std::string>());
  const auto online = accounts::salesSummary(ctx, period)["byChannel"]["online"];
  EXPECT_EQ(online["salesCount"], imports);
  EXPECT_EQ(online["netSales"], count("SELECT sum(total) FROM sales WHERE channel = 'online'"));
  EXPECT_EQ(online["deliveryFees"], count("SELECT sum(delivery_fee) FROM online_orders"));
  EXPECT_EQ(online["refunds"], count("SELECT sum(r.total) FROM returns r JOIN sales s ON s.id = r.sale_id WHERE s.channel = 'online'"));
  expectJournalIntact();
}

// The messaging accountant's commands relayed through a failing platform: each is applied once and
// acknowledged, whatever was lost or repeated on the way, and the drawer agrees with them.
TEST_F(FaultSoak, AThousandRemoteCommandsThroughAFailingPlatformAreAppliedExactlyOnce) {
  sim.setWaBot(true);
  failEverything(31, 450ms, 5ms);
  const std::string photo = "data:image/png;base64,iVBORw0KGgo=";
  const auto productsBefore = count("SELECT count(*) FROM products");

  std::mt19937 random(12);
  std::map<std::string, int> kinds;
  std::int64_t cashIn = 0, cashOut = 0, spent = 0;
  std::string lastExpense;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = "wa-" + std::to_string(i);
    const std::int64_t amount = 100 * (1 + static_cast<std::int64_t>(random() % 500));
    nlohmann::json cmd{{"id", id}, {"from", "2126000000" + std::to_string(i % 7)}, {"payload", {{"by", "Karim"}}}};
    auto& payload = cmd["payload"];
    switch (i % 8) {
      case 0:
      case 7:
        cmd["kind"] = "cash_in";
        payload["amount"] = amount;
        payload["reason"] = "تمويل";
        cashIn += amount;
        break;
      case 1:
        cmd["kind"] = "cash_out";
        payload["amount"] = amount / 2;
        cashOut += amount / 2;
        break;
      case 2:
        cmd["kind"] = "expense";
        payload["amount"] = amount;
        payload["category"] = i % 3 == 0 ? "نقل" : "xyz";
        cmd["proof"] = {{"data_url", photo}, {"width", 4}, {"height", 3}};
        spent += amount;
        lastExpense = id;
        break;
      case 3:
        cmd["kind"] = "attach";
        payload["target"] = lastExpense;
        cmd["proof"] = {{"data_url", photo}};
        break;
      case 4:
        cmd["kind"] = "product";
        payload["name"] = "WA " + std::to_string(i);
        payload["price"] = amount;
        payload["qty"] = 3;
        if (i % 16 == 4) cmd["proof"] = {{"data_url", photo}};
        break;
      case 5:
        cmd["kind"] = "supplier";
        payload["name"] = "مورد " + std::to_string(i);
        payload["phone"] = "2126111";
        break;
      case 6:
        cmd["kind"] = "document";
        payload["type"] = i % 16 == 6 ? "quote" : "invoice";
        payload["customer"] = {{"name", "Client " + std::to_string(i)}};
        payload["lines"] = nlohmann::json::array({{{"id", localIds[i % localIds.size()]}, {"name", "Article"}, {"qty", 2}, {"price", amount}},
                                                  {{"name", "Service"}, {"qty", 1.5}, {"price", 1000}, {"tax_rate", 2000}}});
        break;
    }
    ++kinds[cmd["kind"].get<std::string>()];
    sim.queueRemoteCommand(cmd);
    if (i % 50 == 49) passIgnoringFaults();
  }
  const auto queued = [&] { return sim.remoteJson()["queued"].size(); };
  for (int pass = 0; pass < 200 && queued() > 0; ++pass) passIgnoringFaults();
  sim.clearFaults();
  passIgnoringFaults();
  ASSERT_EQ(queued(), 0u);

  // Every command answered as applied, and in the journal once.
  const auto results = sim.remoteJson()["results"];
  EXPECT_EQ(results.size(), 1000u);
  for (const auto& [id, result] : results.items()) {
    EXPECT_EQ(result["status"], "applied") << id << " " << result.dump();
    EXPECT_GE(result["acks"].get<int>(), 1);
  }
  EXPECT_EQ(count("SELECT count(*) FROM journal WHERE type = 'remote_command'"), 1000);
  EXPECT_EQ(count("SELECT count(DISTINCT ref_id) FROM journal WHERE type = 'remote_command'"), 1000);

  // Each kind left exactly its records.
  EXPECT_EQ(count("SELECT count(*) FROM cash_moves WHERE source = 'whatsapp'"), kinds["cash_in"] + kinds["cash_out"]);
  EXPECT_EQ(count("SELECT count(*) FROM expenses WHERE source = 'whatsapp'"), kinds["expense"]);
  EXPECT_EQ(count("SELECT count(*) FROM attachments WHERE ref_type = 'expense'"), kinds["expense"] + kinds["attach"]);
  EXPECT_EQ(count("SELECT count(*) FROM products") - productsBefore, kinds["product"]);
  EXPECT_EQ(count("SELECT count(*) FROM suppliers"), kinds["supplier"]);
  EXPECT_EQ(count("SELECT count(*) FROM documents WHERE source = 'whatsapp'"), kinds["document"]);
  EXPECT_EQ(count("SELECT count(*) FROM remote_refs"), 1000 - kinds["attach"] - kinds["supplier"]);

  // The drawer holds what came in less what went out and what was spent.
  const auto session = accounts::currentSession(ownerCtx());
  ASSERT_TRUE(session);
  const auto summary = accounts::sessionSummary(ownerCtx(), (*session)["id"].get<std::string>());
  EXPECT_EQ(summary.cashIn, cashIn);
  EXPECT_EQ(summary.cashOut, cashOut);
  EXPECT_EQ(summary.cashExpenses, spent);
  EXPECT_EQ(summary.expectedCash, cashIn - cashOut - spent);
  expectJournalIntact();
}

}  // namespace
}  // namespace qasirola::platform::testing
