// The till is killed (SIGKILL) again and again while it sells and synchronises with the platform.
// After every restart the shop opens; at the end, once the passes have caught up, every movement the
// platform applied is in the vault, none was applied twice, no delivery order exists twice, and the
// two sides agree on every quantity.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/bridge_call.h"
#include "host/child_process.h"
#include "host/pos_process.h"
#include "store/temp_folder.h"

namespace qasirola::host::testing {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* PIN = "1234";

// The stand-in platform, as its own program.
class SimProcess {
 public:
  // Port 0 leaves the choice of a free port to the system, so the real address has to be read from
  // the line the simulator prints.
  SimProcess() : child_(QASIROLA_PLATFORM_SIM_EXE, {"--port", "0"}, {}) {
    const auto line = child_.lineStartingWith("platform simulator: ", 30s);
    if (!line) throw std::runtime_error("no address line from the simulator");
    std::smatch match;
    if (!std::regex_search(*line, match, std::regex(R"(http://127\.0\.0\.1:(\d+))"))) throw std::runtime_error(*line);
    baseUrl_ = match[0];
    port_ = std::stoi(match[1]);
  }
  const std::string& baseUrl() const { return baseUrl_; }
  // Anything but "GET" is sent as a POST, and a GET ignores the body. No answer, or a status other
  // than 200, throws, so a fault plan that was not taken cannot go unnoticed.
  Json admin(const std::string& method, const std::string& path, const Json& body = Json::object()) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(30, 0);
    const auto res = method == "GET" ? client.Get(path) : client.Post(path, body.dump(), "application/json");
    if (!res || res->status != 200) throw std::runtime_error("simulator " + path);
    return Json::parse(res->body);
  }

 private:
  ChildProcess child_;
  std::string baseUrl_;
  int port_ = 0;
};

// A till that was started on `folder`, signed in as the owner.
std::unique_ptr<PosProcess> startTill(const std::filesystem::path& folder) {
  auto pos = std::make_unique<PosProcess>(folder);
  // An existing shop must come up as "locked". Any other phase throws and fails the test, so this
  // is the check that the vault opens after each kill.
  const auto phase = bridgeOk(*pos, "startUp")["phase"];
  if (phase != "locked") throw std::runtime_error("the shop did not open: " + phase.dump());
  if (bridgeOk(*pos, "signIn", {{"pin", PIN}})["ok"] != true) throw std::runtime_error("sign-in refused");
  return pos;
}

// Sells, queues delivery orders and asks for passes until the program stops answering (a few
// operations per life, so the vault's lists stay within what one query returns).
void keepSelling(const PosProcess& pos, const std::vector<Json>& products, unsigned seed) {
  // The seed is the number of the kill, so each life picks its products and pauses in a repeatable
  // way, though the moment of the kill still varies with the machine.
  std::mt19937 random(seed);
  // An exception that left this function would end the whole test program, because it runs as a
  // thread of its own.
  try {
    // Sixteen rounds give two orders (6 and 13) and fourteen sales. A hundred lives make at most
    // 200 orders and 1400 sales, below the 1000 orders and 2000 movements asked for at the end;
    // raising this number means checking those limits.
    for (int i = 0; i < 16; ++i) {
      const auto& product = products[random() % products.size()];
      const auto price = product["price"].get<std::int64_t>();
      if (i % 7 == 6) {
        bridgeReply(pos, "createDeliveryOrder",
                    {{"customerName", "زبون " + std::to_string(i)}, {"customerPhone", "0612345678"},
                     {"cityId", 1}, {"lines", {{{"productId", product["id"]}, {"qty", 1}}}}});
      } else {
        bridgeReply(pos, "postSale", {{"lines", {{{"productId", product["id"]}, {"qty", 1}}}},
                                      {"payments", {{{"method", "cash"}, {"amount", price}}}}});
      }
      // Asks for a pass in rounds 0, 3, 6, 9, 12 and 15, so a kill has many chances to land inside
      // one.
      if (i % 3 == 0) bridgeReply(pos, "syncNow");
      std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
    }
  } catch (const std::exception&) {
    // killed
  }
}

TEST(SyncKill, AHundredKillsDuringPassesLoseNothingThePlatformAcknowledged) {
  qasirola::testing::TempFolder folder;
  SimProcess sim;
  std::vector<Json> products;
  {
    // This first till lives in its own block and is ended normally before the loop starts others
    // on the same folder.
    PosProcess pos(folder.path());
    bridgeOk(pos, "startUp");
    bridgeOk(pos, "setupShop", {{"storeName", "Kill"}, {"ownerName", "Owner"}, {"ownerPin", PIN},
                                {"recoveryPassword", "recovery-1"}});
    // startTill opens no session, so the sales of all later lives depend on this one surviving the
    // kills.
    bridgeOk(pos, "openSession", {{"openingCash", 0}});
    bridgeOk(pos, "pairDevice", {{"address", sim.baseUrl()},
                                 {"code", sim.admin("POST", "/__sim/pairing-code")["code"]},
                                 {"deviceName", "Caisse 1"}});
    for (const auto& product : bridgeOk(pos, "listProducts", {{"limit", 100}})) {
      // Keeps products the platform knows, whose stock is tracked and which have no variants: the
      // sales name only a product, and the final comparison is per product.
      if (!product["remote_id"].is_null() && product["track_stock"] == 1 && product["variant_count"] == 0) {
        products.push_back(product);
      }
    }
    // An empty list would make the seller's modulo divide by zero.
    ASSERT_FALSE(products.empty());
    EXPECT_EQ(pos.terminate(), 0);
  }
  // Set only after pairing, so the preparation above runs without faults.
  sim.admin("POST", "/__sim/faults", {{"rate", 0.2}, {"modes", {"server_error", "drop", "slow", "applied_then_dropped"}}});

  std::mt19937 random(99);
  for (int kill = 0; kill < 100; ++kill) {
    auto pos = startTill(folder.path());
    // std::thread copies its arguments and a PosProcess cannot be copied, hence the references;
    // the seller must be joined before pos goes away.
    std::thread seller(keepSelling, std::cref(*pos), std::cref(products), static_cast<unsigned>(kill));
    // Waits 50 to 749 ms, so kills fall at different points of a life.
    std::this_thread::sleep_for(std::chrono::milliseconds(50 + random() % 700));
    // Killing comes before joining: the seller's next call then fails and its thread ends.
    pos->kill();
    seller.join();
  }

  sim.admin("POST", "/__sim/faults", {{"rate", 0}, {"modes", Json::array()}});
  auto pos = startTill(folder.path());
  Json status;
  // Up to 300 rounds with 100 ms between them, at least 30 seconds in all, left early once the
  // till is paired, idle and has nothing pending.
  for (int i = 0; i < 300; ++i) {
    bridgeOk(*pos, "syncNow");
    std::this_thread::sleep_for(100ms);
    status = bridgeOk(*pos, "syncStatus");
    if (status["paired"] == true && status["pendingMovements"] == 0 && status["syncing"] == false) break;
  }
  ASSERT_EQ(status["pendingMovements"], 0) << status.dump();
  bridgeOk(*pos, "syncNow");  // the feed brings the platform's last word
  std::this_thread::sleep_for(500ms);

  const auto platform = sim.admin("GET", "/__sim/state");
  std::map<std::string, std::int64_t> applied;
  for (const auto& movement : platform["movements"]) applied[movement["id"]] = movement["delta"];
  std::set<std::string> kept;
  for (const auto& product : products) {
    for (const auto& movement : bridgeOk(*pos, "listMovements", {{"productId", product["id"]}, {"limit", 2000}})) {
      // Local movements are not meant for the platform, so they are left out of the comparison.
      if (movement["sync_state"] == "local") continue;
      kept.insert(movement["id"]);
      EXPECT_EQ(movement["sync_state"], "synced") << movement.dump();
      EXPECT_TRUE(applied.contains(movement["id"])) << "never reached the platform: " << movement.dump();
    }
  }
  // The loop above goes from the vault to the platform; this one goes back, and finds a movement
  // the platform applied but a kill erased from the vault.
  for (const auto& [id, delta] : applied) EXPECT_TRUE(kept.contains(id)) << "the platform applied " << id << ", the vault lost it";

  std::set<std::string> ordersKept;
  for (const auto& order : bridgeOk(*pos, "listDeliveryOrders", {{"limit", 1000}})) {
    ordersKept.insert(order["id"]);
    EXPECT_EQ(order["state"], "done") << order.dump();
  }
  for (const auto& order : platform["orders"]) EXPECT_TRUE(ordersKept.contains(order["id"])) << order.dump();
  // The kept ids form a set, so an order that exists twice on the platform makes its count larger
  // than this one.
  EXPECT_EQ(platform["orders"].size(), ordersKept.size());

  for (const auto& product : products) {
    const auto local = bridgeOk(*pos, "stockQty", {{"productId", product["id"]}});
    for (const auto& level : platform["stock"]) {
      // The item kind is compared as well as the number, so a level of another kind with the same
      // id is not taken for the product's.
      if (level["item"] == "product" && level["id"] == product["remote_id"]) {
        EXPECT_EQ(local, level["stock_quantity"]);
      }
    }
  }
  EXPECT_TRUE(bridgeOk(*pos, "verifyJournal")["ok"]);
  EXPECT_EQ(pos->terminate(), 0);
}

}  // namespace
}  // namespace qasirola::host::testing
