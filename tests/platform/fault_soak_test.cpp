// A long day at a busy till whose platform fails three calls in ten, in every way it can fail:
// nothing the counter did may be lost or counted twice on the platform, and once the faults stop
// the till and the platform agree on every quantity.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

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
  sim::FaultPlan faults;
  faults.rate = 0.3;
  faults.seed = 17;
  faults.modes = {sim::FaultMode::timeout,     sim::FaultMode::server_error, sim::FaultMode::unauthorized,
                  sim::FaultMode::unprocessable, sim::FaultMode::broken_json, sim::FaultMode::drop,
                  sim::FaultMode::applied_then_dropped, sim::FaultMode::duplicate, sim::FaultMode::slow};
  faults.timeoutDelay = 600ms;
  faults.slowDelay = 50ms;
  sim.setFaults(faults);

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

}  // namespace
}  // namespace qasirola::platform::testing
