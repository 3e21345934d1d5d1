// The till is killed (SIGKILL) at random instants while it starts, sells, moves cash and saves, and
// started again. After every restart the shop opens, its journal verifies and every sale known to
// have been saved before a kill is there.
//
// The normal suite runs a few kills; scripts/kill-soak.sh runs a thousand. QASIROLA_KILL_SOAK_KILLS
// sets the number of kills and QASIROLA_KILL_SOAK_SEED the seed (printed at the start, so that a
// failing run can be replayed).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/bridge_call.h"
#include "host/pos_process.h"
#include "store/temp_folder.h"

namespace qasirola::host::testing {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* PIN = "1234";
constexpr std::int64_t PRICE = 2500;

unsigned long environmentNumber(const char* name, unsigned long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::stoul(text) : fallback;
}

// What the lives of the till established, shared by the thread that drives a life and the one that
// kills it.
struct Ledger {
  std::mutex mutex;
  std::vector<std::string> unchecked;  // known saved, not yet looked up after a restart
  std::size_t knownSaved = 0;
  std::vector<std::string> allSaved;
  std::size_t salesPosted = 0;
  std::size_t cashMoves = 0;
  std::size_t salesChecked = 0;
  std::size_t journalChecks = 0;
  std::vector<std::string> failures;

  void fail(std::string what) {
    std::lock_guard lock(mutex);
    failures.push_back(std::move(what));
  }
};

// Watches the save state through appState. A sale is known saved once lastSavedAt has changed twice
// after its reply: the first change may come from a save whose snapshot was taken before the sale,
// but saves run one at a time, so the second one started after the sale was committed.
class SaveWatch {
 public:
  SaveWatch(const PosProcess& pos, Ledger& ledger) : pos_(pos), ledger_(ledger) {}

  void poll() {
    const auto state = bridgeOk(pos_, "appState");
    if (!state["lastError"].is_null()) throw std::runtime_error("a save failed: " + state["lastError"].dump());
    if (state["lastSavedAt"] != lastSavedAt_) {
      lastSavedAt_ = state["lastSavedAt"];
      ++changes_;
    }
    std::vector<Pending> waiting;
    std::lock_guard lock(ledger_.mutex);
    for (auto& sale : pending_) {
      if (changes_ >= sale.changesAtReply + 2) {
        ledger_.unchecked.push_back(sale.id);
        ledger_.allSaved.push_back(sale.id);
        ++ledger_.knownSaved;
      } else {
        waiting.push_back(std::move(sale));
      }
    }
    pending_ = std::move(waiting);
  }

  void posted(std::string saleId) {
    poll();
    pending_.push_back({std::move(saleId), changes_});
  }

 private:
  struct Pending {
    std::string id;
    int changesAtReply;
  };
  const PosProcess& pos_;
  Ledger& ledger_;
  Json lastSavedAt_;
  int changes_ = 0;
  std::vector<Pending> pending_;
};

// Opens the shop, signs in, verifies the journal and looks up the sales known saved that no earlier
// life has found yet.
void checkRestart(const PosProcess& pos, Ledger& ledger) {
  const auto phase = bridgeOk(pos, "startUp")["phase"];
  if (phase != "locked") throw std::runtime_error("the shop did not open: " + phase.dump());
  if (bridgeOk(pos, "signIn", {{"pin", PIN}})["ok"] != true) throw std::runtime_error("sign-in refused");
  const auto journal = bridgeOk(pos, "verifyJournal");
  if (journal["ok"] != true) throw std::runtime_error("the journal does not verify: " + journal.dump());
  std::vector<std::string> toFind;
  std::size_t knownSaved = 0;
  {
    std::lock_guard lock(ledger.mutex);
    ++ledger.journalChecks;
    toFind = ledger.unchecked;
    knownSaved = ledger.knownSaved;
  }
  for (const auto& id : toFind) {
    if (bridgeOk(pos, "saleDetail", {{"saleId", id}}).is_null()) {
      throw std::runtime_error("sale " + id + " was saved before a kill and is gone");
    }
    std::lock_guard lock(ledger.mutex);
    std::erase(ledger.unchecked, id);
    ++ledger.salesChecked;
  }
  // Every sale of the soak is in the one open session: a sale found by an earlier restart and lost
  // since would show in the count.
  const auto summary = bridgeOk(pos, "sessionSummary");
  if (summary["salesCount"].get<std::size_t>() < knownSaved) {
    throw std::runtime_error("the session counts " + summary["salesCount"].dump() + " sales, " +
                             std::to_string(knownSaved) + " were known saved");
  }
}

// Sells and moves cash in bursts with pauses between them (long enough, often, for the automatic
// save to start), sometimes locking and signing in again, until the program stops answering.
void sellUntilKilled(const PosProcess& pos, const std::string& productId, Ledger& ledger, unsigned seed) {
  std::mt19937 random(seed);
  SaveWatch watch(pos, ledger);
  for (int n = 0;; ++n) {
    const int burst = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < burst; ++i) {
      const auto pick = random() % 10;
      if (pick < 7) {
        const auto sale = bridgeOk(pos, "postSale", {{"lines", {{{"productId", productId}, {"qty", 1}}}},
                                                     {"payments", {{{"method", "cash"}, {"amount", PRICE}}}}});
        {
          std::lock_guard lock(ledger.mutex);
          ++ledger.salesPosted;
        }
        watch.posted(sale["id"].get<std::string>());
      } else if (pick < 9) {
        bridgeOk(pos, "recordCashMove", {{"kind", pick == 7 ? "in" : "out"},
                                         {"amount", 100},
                                         {"reason", "فكة " + std::to_string(n)}});
        std::lock_guard lock(ledger.mutex);
        ++ledger.cashMoves;
      } else {
        // Locking saves when the shop is dirty.
        bridgeOk(pos, "lock");
        if (bridgeOk(pos, "signIn", {{"pin", PIN}})["ok"] != true) throw std::runtime_error("sign-in refused");
      }
    }
    const auto pauseEnd = Clock::now() + std::chrono::milliseconds(random() % 700);
    do {
      watch.poll();
      std::this_thread::sleep_for(40ms);
    } while (Clock::now() < pauseEnd);
  }
}

// One life: restart checks, then business until the kill. A failure is recorded only while the
// program is not being killed; after the kill every call fails and the life simply ends.
// `selling` is set once the restart checks are done, and also when the life ends without selling.
void live(const PosProcess& pos, const std::string& productId, Ledger& ledger, unsigned seed,
          const std::atomic<bool>& killing, std::atomic<bool>& selling, int life) {
  try {
    checkRestart(pos, ledger);
    selling = true;
    sellUntilKilled(pos, productId, ledger, seed);
  } catch (const std::exception& e) {
    if (!killing) ledger.fail("life " + std::to_string(life) + ": " + e.what());
  }
  selling = true;
}

// Most kills land among sales and saves, counted from the end of the restart checks so that a slow
// machine (or a sanitizer build) sells and saves as much as a fast one; one in five lands during
// start-up and the restart checks, counted from the start.
struct KillInstant {
  bool amongSales;
  std::chrono::milliseconds delay;
};

KillInstant killInstant(std::mt19937& random) {
  if (random() % 5 == 0) return {false, std::chrono::milliseconds(random() % 250)};
  return {true, std::chrono::milliseconds(random() % 1750)};
}

std::string setUpShop(const std::filesystem::path& folder) {
  PosProcess pos(folder);
  bridgeOk(pos, "startUp");
  bridgeOk(pos, "setupShop", {{"storeName", "Soak"}, {"ownerName", "Owner"}, {"ownerPin", PIN},
                              {"recoveryPassword", "recovery-1"}});
  bridgeOk(pos, "openSession", {{"openingCash", 100000}});
  const auto productId =
      bridgeOk(pos, "saveProduct", {{"name", "خبز"}, {"price", PRICE}, {"trackStock", false}}).get<std::string>();
  if (pos.terminate() != 0) throw std::runtime_error("the first life did not close cleanly");
  return productId;
}

TEST(KillSoak, KillsAtRandomInstantsLoseNoSaleThatWasSaved) {
  const auto kills = environmentNumber("QASIROLA_KILL_SOAK_KILLS", 8);
  const auto seed = static_cast<unsigned>(environmentNumber("QASIROLA_KILL_SOAK_SEED", std::random_device{}()));
  std::cout << "[kill soak] " << kills << " kills, seed " << seed << " (QASIROLA_KILL_SOAK_SEED=" << seed
            << " replays it)" << std::endl;
  const auto started = Clock::now();

  qasirola::testing::TempFolder folder;
  const auto productId = setUpShop(folder.path());
  Ledger ledger;
  std::mt19937 random(seed);
  std::size_t restarts = 0;
  for (unsigned long kill = 0; kill < kills; ++kill) {
    PosProcess pos(folder.path());
    ++restarts;
    std::atomic<bool> killing = false;
    std::atomic<bool> selling = false;
    std::thread life(live, std::cref(pos), std::cref(productId), std::ref(ledger), static_cast<unsigned>(random()),
                     std::cref(killing), std::ref(selling), static_cast<int>(kill));
    const auto instant = killInstant(random);
    while (instant.amongSales && !selling) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(instant.delay);
    killing = true;
    pos.kill();
    life.join();
    if (!ledger.failures.empty()) break;
    if ((kill + 1) % 100 == 0) {
      std::cout << "[kill soak] " << kill + 1 << " kills, " << ledger.knownSaved << " sales known saved" << std::endl;
    }
  }
  for (const auto& failure : ledger.failures) ADD_FAILURE() << failure << " (seed " << seed << ")";
  ASSERT_TRUE(ledger.failures.empty());

  // The last restart is not killed: it looks up every sale known saved, not only the newest.
  PosProcess pos(folder.path());
  ++restarts;
  checkRestart(pos, ledger);
  for (const auto& id : ledger.allSaved) {
    EXPECT_FALSE(bridgeOk(pos, "saleDetail", {{"saleId", id}}).is_null()) << "sale " << id << " lost, seed " << seed;
  }
  EXPECT_EQ(pos.terminate(), 0);

  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count();
  std::cout << "[kill soak] seed " << seed << ": " << kills << " kills, " << restarts << " restarts, "
            << ledger.salesPosted << " sales posted, " << ledger.cashMoves << " cash moves, " << ledger.knownSaved
            << " sales known saved, " << ledger.salesChecked << " looked up after a restart and "
            << ledger.allSaved.size() << " at the end, " << ledger.journalChecks << " journal checks, " << seconds
            << " s" << std::endl;
  EXPECT_GT(ledger.knownSaved, 0u) << "no save was observed: the kills came too early to test anything";
}

}  // namespace
}  // namespace qasirola::host::testing
