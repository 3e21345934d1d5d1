// The bridge as a page or a caller holding the token reaches it: any request body, read and
// dispatched to the real command registry of a shop, once with the owner signed in and once with
// nobody signed in (first byte: even or odd). Every request answers a well-formed reply record, and
// with nobody signed in every command that needs a user is refused.
//
// Commands that would end the session, derive keys for seconds, write outside the shop's folder or
// call the network are passed over: they would stall the run or change what the next input meets.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include <unistd.h>

#include "app/application.h"
#include "app/bridge_request.h"
#include "fuzz_check.h"

using namespace qasirola::app;
using qasirola::fuzz::require;

namespace {

const std::set<std::string, std::less<>> kPassedOver = {
    "startUp", "setupShop", "restoreShop", "signIn", "lock", "approve",
    "addUser", "changeUserPin", "changeRecoveryPassword", "exportBackup", "readBackup",
    "copyToSecondBackupPlace", "setSecondBackupPlace", "updateDeviceSettings",
    "pairDevice", "unpairDevice", "syncNow", "reportOnline", "fetchCities",
    "waConnect", "waDisconnect", "waOverview", "waState", "waAddContact", "waRemoveContact",
};

constexpr const char* OWNER_PIN = "1111";

Json mustSucceed(Application& app, const std::string& cmd, Json args) {
  auto reply = app.call(cmd, std::move(args));
  if (reply["ok"] != true) {
    std::fprintf(stderr, "%s failed: %s\n", cmd.c_str(), reply.dump().c_str());
    std::abort();
  }
  return reply["result"];
}

// The commands anybody may call, signed out too, from the table of what every command needs.
std::set<std::string, std::less<>> openCommands() {
  std::ifstream in(std::string(QASIROLA_VECTORS_DIR) + "/command_roles.json");
  const auto table = Json::parse(in);
  std::set<std::string, std::less<>> open;
  for (const auto& row : table["rows"]) {
    if (row["needs"] == "open") open.insert(row["cmd"].get<std::string>());
  }
  return open;
}

// A shop set up once in a temporary folder, opened twice: the owner signed in on one copy, the
// other locked.
struct Shops {
  Shops() {
    root = std::filesystem::temp_directory_path() / ("qasirola-bridge-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const auto signedInFolder = root / "signed-in";
    {
      Application setup({.dataFolder = signedInFolder});
      mustSucceed(setup, "startUp", Json::object());
      mustSucceed(setup, "setupShop", {{"storeName", "محل التجربة"}, {"ownerName", "Owner"},
                                        {"ownerPin", OWNER_PIN}, {"recoveryPassword", "recovery-pass-1"}});
      if (setup.shutdown()) std::abort();
    }
    std::filesystem::copy(signedInFolder, root / "signed-out", std::filesystem::copy_options::recursive);
    const auto noLock = std::chrono::hours(24 * 365);
    signedIn = std::make_unique<Application>(SessionOptions{.dataFolder = signedInFolder, .inactivityLockAfter = noLock});
    signedOut = std::make_unique<Application>(SessionOptions{.dataFolder = root / "signed-out", .inactivityLockAfter = noLock});
    mustSucceed(*signedIn, "startUp", Json::object());
    mustSucceed(*signedOut, "startUp", Json::object());
    const auto signIn = mustSucceed(*signedIn, "signIn", {{"pin", OWNER_PIN}});
    if (signIn["ok"] != true) std::abort();
  }
  ~Shops() {
    signedIn.reset();
    signedOut.reset();
    std::filesystem::remove_all(root);
  }

  std::filesystem::path root;
  std::unique_ptr<Application> signedIn;
  std::unique_ptr<Application> signedOut;
  const std::set<std::string, std::less<>> open = openCommands();
};

Shops& shops() {
  static Shops instance;
  return instance;
}

void checkReply(const Json& reply) {
  require(reply.is_object() && reply.contains("ok") && reply["ok"].is_boolean(), "a reply says ok");
  if (reply["ok"] == true) return;
  const auto& error = reply["error"];
  require(error.is_object() && error["name"].is_string() && error["code"].is_string() && error["message"].is_string(),
          "a refusal names, codes and explains");
  static const std::set<std::string> names = {"PosError", "VaultError", "SyncHttpError", "Error"};
  require(names.contains(error["name"].get<std::string>()), "a refusal is one of the known kinds");
  // An unexpected failure is no crash, but an argument the command did not check: shown once each.
  if (error["code"] == "error") {
    static std::mutex mutex;
    static std::set<std::string> shown;
    std::lock_guard lock(mutex);
    if (shown.insert(error["message"].get<std::string>() + error.value("detail", "")).second) {
      std::fprintf(stderr, "unexpected failure: %s\n", reply.dump().c_str());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  shops();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Shops& s = shops();
  const bool signedOut = data[0] % 2 == 1;
  Application& app = signedOut ? *s.signedOut : *s.signedIn;
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);

  std::string cmd;
  try {
    cmd = readBridgeRequest(body).cmd;
    if (kPassedOver.contains(cmd)) return 0;
  } catch (const qasirola::store::PosError&) {
    // Refused unread; handleRequest answers it below.
  }

  std::promise<Json> replied;
  auto reply = replied.get_future();
  const bool dispatched = handleRequest(app.commands(), body, [&replied](Json record) { replied.set_value(std::move(record)); });
  const Json record = reply.get();
  checkReply(record);
  if (dispatched && signedOut && app.commands().contains(cmd) && !s.open.contains(cmd)) {
    require(record["ok"] == false, "nobody signed in runs only the open commands");
  }
  return 0;
}
