#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <thread>

#include "host/pos_process.h"
#include "store/database.h"
#include "store/settings.h"
#include "store/temp_folder.h"
#include "store/vault.h"

namespace qasirola::host::testing {
namespace {

using Json = nlohmann::json;

constexpr const char* CSP =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' https: http: data: blob:; connect-src 'self' https: http://127.0.0.1:* http://localhost:* ipc:";

httplib::Client clientFor(const PosProcess& pos) {
  httplib::Client client("127.0.0.1", pos.port());
  client.set_read_timeout(60, 0);
  return client;
}

httplib::Result bridge(const PosProcess& pos, const std::string& cmd, const Json& args = Json::object(),
                       httplib::Headers headers = {}) {
  auto client = clientFor(pos);
  if (headers.empty()) headers = {{"X-Qasirola-Token", pos.token()}};
  return client.Post("/bridge", headers, Json{{"cmd", cmd}, {"args", args}}.dump(), "application/json");
}

// The result of a bridge call that must succeed.
Json ok(const PosProcess& pos, const std::string& cmd, const Json& args = Json::object()) {
  const auto res = bridge(pos, cmd, args);
  if (!res) throw std::runtime_error(cmd + ": no answer");
  const auto reply = Json::parse(res->body);
  if (reply["ok"] != true) throw std::runtime_error(cmd + ": " + res->body);
  return reply["result"];
}

void expectNoCors(const httplib::Response& res) {
  for (const auto& [name, value] : res.headers) {
    EXPECT_FALSE(name.starts_with("Access-Control-")) << name;
  }
}

// Ports that something listens on in the given /proc/net table, with the local address.
std::vector<std::string> listeningAddresses(const char* table, int port) {
  std::ifstream in(table);
  std::string line;
  std::getline(in, line);  // heading
  std::vector<std::string> out;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    const auto colon = local.rfind(':');
    if (state == "0A" && std::stoi(local.substr(colon + 1), nullptr, 16) == port) out.push_back(local.substr(0, colon));
  }
  return out;
}

TEST(BrowserMode, PrintsItsAddressWithANewTokenAndListensOnLoopbackOnly) {
  qasirola::testing::TempFolder folder;
  PosProcess first(folder.path() / "a");
  PosProcess second(folder.path() / "b");
  const std::regex form(R"(browser mode: http://127\.0\.0\.1:\d+/#token=[0-9a-f]{32})");
  EXPECT_TRUE(std::regex_match(first.line(), form)) << first.line();
  EXPECT_TRUE(std::regex_match(second.line(), form)) << second.line();
  EXPECT_NE(first.token(), second.token());
  EXPECT_NE(first.port(), second.port());

  EXPECT_EQ(listeningAddresses("/proc/net/tcp", first.port()), std::vector<std::string>{"0100007F"});
  EXPECT_TRUE(listeningAddresses("/proc/net/tcp6", first.port()).empty());
}

TEST(BrowserMode, RefusesRequestsWithoutTheTokenOrForAnotherHost) {
  qasirola::testing::TempFolder folder;
  PosProcess pos(folder.path());
  const auto hostHeader = [&](const std::string& host) { return httplib::Headers{{"Host", host}}; };
  const auto port = std::to_string(pos.port());
  auto client = clientFor(pos);

  struct Case {
    const char* what;
    httplib::Result result;
  };
  Case refused[] = {
      {"bridge without a token", bridge(pos, "appState", {}, {{"X-Other", "1"}})},
      {"bridge with a wrong token", bridge(pos, "appState", {}, {{"X-Qasirola-Token", std::string(32, '0')}})},
      {"bridge with the token in the query", client.Post(("/bridge?token=" + pos.token()).c_str(), "{}", "application/json")},
      {"events without a token", client.Get("/events")},
      {"events with a wrong token", client.Get("/events?token=abc")},
      {"the page for another host", client.Get("/", hostHeader("evil.example:" + port))},
      {"the page for another port", client.Get("/", hostHeader("127.0.0.1:1"))},
      {"the bridge for another host",
       bridge(pos, "appState", {}, {{"X-Qasirola-Token", pos.token()}, {"Host", "qasirola.example:" + port}})},
  };
  for (auto& c : refused) {
    ASSERT_TRUE(c.result) << c.what;
    EXPECT_EQ(c.result->status, 403) << c.what;
    EXPECT_TRUE(c.result->body.empty()) << c.what;
    expectNoCors(*c.result);
  }

  for (const auto& host : {"127.0.0.1:" + port, "localhost:" + port}) {
    const auto page = client.Get("/", hostHeader(host));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200) << host;
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(page->get_header_value("Content-Security-Policy"), CSP);
    EXPECT_EQ(page->get_header_value("Cache-Control"), "no-store");
    EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_NE(page->body.find("<html"), std::string::npos);
    expectNoCors(*page);
  }
  EXPECT_EQ(client.Get("/no-such-file.js")->status, 404);

  const auto answered = bridge(pos, "appState");
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->status, 200);
  EXPECT_EQ(answered->get_header_value("Content-Type"), "application/json");
  expectNoCors(*answered);
  EXPECT_EQ(Json::parse(answered->body)["result"]["phase"], "boot");
}

TEST(BrowserMode, BridgeCommandsAnswerAndEventsStream) {
  qasirola::testing::TempFolder folder;
  PosProcess pos(folder.path());
  EXPECT_EQ(ok(pos, "startUp")["phase"], "setup");

  // The event stream sees the phase change that setup brings.
  std::string received;
  std::promise<void> opened;
  std::thread listener([&] {
    auto client = clientFor(pos);
    bool first = true;
    client.Get(("/events?token=" + pos.token()).c_str(), [&](const char* data, std::size_t size) {
      received.append(data, size);
      if (std::exchange(first, false)) opened.set_value();
      return received.find(R"("phase":"ready")") == std::string::npos;
    });
  });
  ASSERT_EQ(opened.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  const auto ready = ok(pos, "setupShop",
                        {{"storeName", "Bridge"}, {"ownerName", "Owner"}, {"ownerPin", "1234"}, {"recoveryPassword", "recovery-1"}});
  EXPECT_EQ(ready["phase"], "ready");
  listener.join();
  EXPECT_NE(received.find(R"(data: {"type":"state","phase":"ready")"), std::string::npos) << received;

  const auto refused = bridge(pos, "noSuchCommand");
  ASSERT_TRUE(refused);
  EXPECT_EQ(Json::parse(refused->body)["ok"], false);
  const auto malformed = clientFor(pos).Post("/bridge", {{"X-Qasirola-Token", pos.token()}}, "{not json", "application/json");
  ASSERT_TRUE(malformed);
  EXPECT_EQ(malformed->status, 400);
  EXPECT_EQ(Json::parse(malformed->body)["error"]["code"], "invalid_args");
}

TEST(BrowserMode, SigtermSavesTheLastChangeAndExitsZero) {
  qasirola::testing::TempFolder folder;
  {
    PosProcess pos(folder.path());
    ok(pos, "startUp");
    ok(pos, "setupShop", {{"storeName", "Before"}, {"ownerName", "Owner"}, {"ownerPin", "1234"}, {"recoveryPassword", "recovery-1"}});
    ok(pos, "saveSettings", {{"values", {{"store_name", "Saved on exit"}}}});
    EXPECT_EQ(pos.terminate(), 0);
  }
  PosProcess again(folder.path());
  EXPECT_EQ(ok(again, "startUp")["phase"], "locked");
  EXPECT_EQ(ok(again, "signIn", {{"pin", "1234"}})["ok"], true);
  EXPECT_EQ(ok(again, "getSetting", {{"key", "store_name"}}), "Saved on exit");
  EXPECT_EQ(again.terminate(), 0);
}

TEST(BrowserMode, SigtermWhenTheShopCannotBeSavedLeavesItInAFileNamedInTheCrashLog) {
  qasirola::testing::TempFolder folder;
  qasirola::testing::TempFolder state;
  const char* saved = std::getenv("XDG_STATE_HOME");
  const std::string keep = saved ? saved : "";
  setenv("XDG_STATE_HOME", state.path().c_str(), 1);  // the child's crash log
  int exitCode = 0;
  {
    PosProcess pos(folder.path());
    ok(pos, "startUp");
    ok(pos, "setupShop", {{"storeName", "Before"}, {"ownerName", "Owner"}, {"ownerPin", "1234"}, {"recoveryPassword", "recovery-1"}});
    // A folder now stands where the shop's file was: no save can replace it.
    const auto mainRecord = folder.path() / "com.qasirola.pos" / "files" / "main.qlpos";
    std::filesystem::remove(mainRecord);
    std::filesystem::create_directories(mainRecord / "in-the-way");
    ok(pos, "saveSettings", {{"values", {{"store_name", "Kept although unsaved"}}}});
    exitCode = pos.terminate();
  }
  saved ? setenv("XDG_STATE_HOME", keep.c_str(), 1) : unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(exitCode, 1);

  std::ifstream log(state.path() / "qasirola-pos-crash.log");
  const std::string report((std::istreambuf_iterator<char>(log)), {});
  std::smatch found;
  ASSERT_TRUE(std::regex_search(report, found, std::regex("the unsaved shop was written to (\\S+\\.qlpos)"))) << report;
  const std::filesystem::path fallback = found[1].str();
  EXPECT_EQ(fallback.parent_path(), folder.path());
  std::ifstream in(fallback, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  // A backup like any other: it opens with the recovery password and holds the last change.
  auto opened = store::Vault::openWithPassword(bytes, "recovery-1", store::DeviceKey::generate());
  const auto image = opened.image.release();
  EXPECT_EQ(store::getSetting(*store::Database::adopt(image.data, image.size, image.capacity), "store_name"),
            "Kept although unsaved");
}

}  // namespace
}  // namespace qasirola::host::testing
