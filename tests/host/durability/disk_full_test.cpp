// The till's data folder on a small filesystem that fills up while the shop is open: the save that
// finds no room is reported in the save state, the till keeps selling, the shop's file on disk stays
// the last good one, and once room is back the next save succeeds and a restart finds every sale.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "host/bridge_call.h"
#include "host/pos_process.h"
#include "store/temp_folder.h"

namespace qasirola::host::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* PIN = "1234";
constexpr std::int64_t PRICE = 1500;

// A tmpfs of `size` mounted on a folder of its own, unmounted at the end.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& size) {
    const auto mountPoint = folder_.path() / "disk";
    fs::create_directory(mountPoint);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, ("size=" + size + ",mode=0700").c_str()) != 0) {
      error_ = std::strerror(errno);
      return;
    }
    path_ = mountPoint;
  }
  ~SmallDisk() {
    if (!path_.empty()) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return !path_.empty(); }
  const std::string& error() const { return error_; }
  const fs::path& path() const { return path_; }

 private:
  qasirola::testing::TempFolder folder_;
  fs::path path_;
  std::string error_;
};

// Takes every free byte of the filesystem of `file`'s folder.
void fillUp(const fs::path& file) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::setvbuf(out, nullptr, _IONBF, 0);
  const std::vector<char> block(64 * 1024, 'x');
  std::size_t size = block.size();
  while (size > 0) {
    if (std::fwrite(block.data(), 1, size, out) < size) size /= 2;
  }
  std::fclose(out);
}

std::vector<std::uint8_t> bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string sell(const PosProcess& pos, const std::string& productId) {
  return bridgeOk(pos, "postSale", {{"lines", {{{"productId", productId}, {"qty", 1}}}},
                                    {"payments", {{{"method", "cash"}, {"amount", PRICE}}}}})["id"]
      .get<std::string>();
}

// The save state once `done` holds for it, polled for a while.
Json saveStateWhen(const PosProcess& pos, const std::function<bool(const Json&)>& done) {
  Json state;
  for (int i = 0; i < 200; ++i) {
    state = bridgeOk(pos, "appState");
    if (done(state)) return state;
    std::this_thread::sleep_for(50ms);
  }
  return state;
}

TEST(DiskFull, ASaveWithNoRoomIsReportedLosesNothingAndTheNextOneSucceedsOnceRoomIsBack) {
  SmallDisk disk("16m");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small filesystem for the data folder (needs root): " << disk.error();
  const auto files = disk.path() / "com.qasirola.pos" / "files";

  std::vector<std::string> sales;
  std::string productId;
  {
    PosProcess pos(disk.path());
    bridgeOk(pos, "startUp");
    bridgeOk(pos, "setupShop", {{"storeName", "Full"}, {"ownerName", "Owner"}, {"ownerPin", PIN},
                                {"recoveryPassword", "recovery-1"}});
    bridgeOk(pos, "openSession", {{"openingCash", 0}});
    productId =
        bridgeOk(pos, "saveProduct", {{"name", "حليب"}, {"price", PRICE}, {"trackStock", false}}).get<std::string>();
    for (int i = 0; i < 3; ++i) sales.push_back(sell(pos, productId));
    ASSERT_EQ(pos.terminate(), 0);
  }

  PosProcess pos(disk.path());
  ASSERT_EQ(bridgeOk(pos, "startUp")["phase"], "locked");
  ASSERT_EQ(bridgeOk(pos, "signIn", {{"pin", PIN}})["ok"], true);
  // Whatever the start and the sign-in changed is saved first, so the file stays as read below.
  ASSERT_EQ(bridgeReply(pos, "exportBackup")["ok"], true);
  const auto savedShop = bytesOf(files / "main.qlpos");
  const auto savedNames = namesIn(files);
  fillUp(disk.path() / "filler");

  // The sale goes through; its save does not, and the save state says why.
  sales.push_back(sell(pos, productId));
  auto state = saveStateWhen(pos, [](const Json& s) { return !s["lastError"].is_null(); });
  ASSERT_FALSE(state["lastError"].is_null()) << state.dump();
  EXPECT_NE(state["lastError"].get<std::string>().find("No space left on device"), std::string::npos) << state.dump();
  // A save asked for and awaited fails too, rather than answering as if it had written.
  const auto exported = bridgeReply(pos, "exportBackup");
  EXPECT_EQ(exported["ok"], false) << exported.dump().substr(0, 300);

  // The till keeps working in memory, and the last good file is untouched, with no partial file beside it.
  sales.push_back(sell(pos, productId));
  bridgeOk(pos, "recordCashMove", {{"kind", "in"}, {"amount", 500}, {"reason", "فكة"}});
  for (const auto& id : sales) EXPECT_FALSE(bridgeOk(pos, "saleDetail", {{"saleId", id}}).is_null()) << id;
  EXPECT_EQ(bytesOf(files / "main.qlpos"), savedShop);
  EXPECT_EQ(namesIn(files), savedNames);

  // Room again: the next sale's save clears the error, and an awaited save succeeds.
  fs::remove(disk.path() / "filler");
  sales.push_back(sell(pos, productId));
  state = saveStateWhen(pos, [](const Json& s) { return s["lastError"].is_null() && !s["lastSavedAt"].is_null(); });
  EXPECT_TRUE(state["lastError"].is_null()) << state.dump();
  EXPECT_FALSE(state["lastSavedAt"].is_null()) << state.dump();
  const auto backup = bridgeReply(pos, "exportBackup");
  EXPECT_EQ(backup["ok"], true) << backup.dump().substr(0, 300);
  EXPECT_NE(bytesOf(files / "main.qlpos"), savedShop);

  // Killed without a last save: everything was already on disk.
  pos.kill();
  PosProcess again(disk.path());
  ASSERT_EQ(bridgeOk(again, "startUp")["phase"], "locked");
  ASSERT_EQ(bridgeOk(again, "signIn", {{"pin", PIN}})["ok"], true);
  for (const auto& id : sales) EXPECT_FALSE(bridgeOk(again, "saleDetail", {{"saleId", id}}).is_null()) << id;
  EXPECT_EQ(bridgeOk(again, "sessionSummary")["salesCount"], sales.size());
  EXPECT_EQ(bridgeOk(again, "verifyJournal")["ok"], true);
  EXPECT_EQ(again.terminate(), 0);

  // Started while the disk is full again, the till opens its shop where it is, not an empty one
  // elsewhere.
  fillUp(disk.path() / "filler");
  PosProcess onFullDisk(disk.path());
  ASSERT_EQ(bridgeOk(onFullDisk, "startUp")["phase"], "locked");
  ASSERT_EQ(bridgeOk(onFullDisk, "signIn", {{"pin", PIN}})["ok"], true);
  EXPECT_EQ(bridgeOk(onFullDisk, "sessionSummary")["salesCount"], sales.size());
  onFullDisk.kill();
}

}  // namespace
}  // namespace qasirola::host::testing
