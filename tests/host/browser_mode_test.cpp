/*
 * Starts the real program in browser mode and talks to it over HTTP, raw sockets and signals, the
 * way a page or the system would. Most checks go through the bridge helpers, which post a command
 * with the token and read back a JSON record; the raw connection covers open streams and
 * unfinished bodies. Tests that need a shop call startUp first and setupShop after it, and the
 * phase in the replies shows how far the program has come. The last part of several tests stops
 * the process and looks at its exit code or at what it left on disk.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/bridge_request.h"
#include "host/child_process.h"
#include "host/data_folder_lock.h"
#include "host/pos_process.h"
#include "store/database.h"
#include "store/settings.h"
#include "store/temp_folder.h"
#include "store/vault.h"

namespace qasirola::host::testing {
namespace {

using app::MAX_REQUEST_BYTES;
using app::MAX_REQUEST_DEPTH;
using app::MAX_RESTORE_REQUEST_BYTES;
using app::REQUEST_MALFORMED;
using app::REQUEST_TOO_LARGE;

using Json = nlohmann::json;

// Compared as a whole string with the header of the page, so a change to the policy in the program
// has to be made here too.
constexpr const char* CSP =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' https: http: data: blob:; connect-src 'self' https: http://127.0.0.1:* http://localhost:* ipc:";

httplib::Client clientFor(const PosProcess& pos) {
  httplib::Client client("127.0.0.1", pos.port());
  client.set_read_timeout(60, 0);
  return client;
}

// Headers given by the caller replace the default ones, token included. That is how a test sends a
// request without a token; a test that changes just the Host has to pass the token again.
httplib::Result bridge(const PosProcess& pos, const std::string& cmd, const Json& args = Json::object(),
                       httplib::Headers headers = {}) {
  auto client = clientFor(pos);
  if (headers.empty()) headers = {{"X-Qasirola-Token", pos.token()}};
  return client.Post("/bridge", headers, Json{{"cmd", cmd}, {"args", args}}.dump(), "application/json");
}

// The result of a bridge call that must succeed.
Json ok(const PosProcess& pos, const std::string& cmd, const Json& args = Json::object()) {
  const auto res = bridge(pos, cmd, args);
  // No HTTP answer and an answer that reports an error are told apart, so a failing test shows
  // whether the program was gone or refused the command.
  if (!res) throw std::runtime_error(cmd + ": no answer");
  const auto reply = Json::parse(res->body);
  if (reply["ok"] != true) throw std::runtime_error(cmd + ": " + res->body);
  return reply["result"];
}

// Response header names are searched by prefix, so an unexpected CORS header of whatever kind
// fails the test.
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
    // The address column is hexadecimal, address:port. Port 8080 on loopback reads 0100007F:1F90,
    // so the part after the last colon is parsed in base 16 and the part before it is returned as
    // it stands.
    const auto colon = local.rfind(':');
    // State 0A is LISTEN in the kernel's table; connections already open on the same port are
    // skipped.
    if (state == "0A" && std::stoi(local.substr(colon + 1), nullptr, 16) == port) out.push_back(local.substr(0, colon));
  }
  return out;
}

TEST(BrowserMode, PrintsItsAddressWithANewTokenAndListensOnLoopbackOnly) {
  qasirola::testing::TempFolder folder;
  // Two copies run side by side here because each has a data folder of its own.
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
  // The requests are sent while this array is being built; the loop below only looks at the
  // results. The third one carries the right token in the query, which the bridge does not accept
  // in place of the header.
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
    // A refusal says nothing about its reason, so the body has to be empty.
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
  // Nothing has called startUp yet, so the phase is still boot.
  EXPECT_EQ(Json::parse(answered->body)["result"]["phase"], "boot");
}

TEST(BrowserMode, BridgeCommandsAnswerAndEventsStream) {
  qasirola::testing::TempFolder folder;
  PosProcess pos(folder.path());
  EXPECT_EQ(ok(pos, "startUp")["phase"], "setup");

  // The event stream sees the phase change that setup brings.
  std::string received;
  // Setup must not begin before the stream is open, or its phase change could pass before anyone
  // listens. The listener fulfils this promise at the first bytes it receives.
  std::promise<void> opened;
  std::thread listener([&] {
    auto client = clientFor(pos);
    bool first = true;
    client.Get(("/events?token=" + pos.token()).c_str(), [&](const char* data, std::size_t size) {
      received.append(data, size);
      // A promise can be set once; a second set_value would throw, so the flag is cleared in the
      // same step that reads it.
      if (std::exchange(first, false)) opened.set_value();
      // Returning false makes the client drop the connection, which ends the otherwise endless
      // request once the awaited event is in.
      return received.find(R"("phase":"ready")") == std::string::npos;
    });
  });
  ASSERT_EQ(opened.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  const auto ready = ok(pos, "setupShop",
                        {{"storeName", "Bridge"}, {"ownerName", "Owner"}, {"ownerPin", "1234"}, {"recoveryPassword", "recovery-1"}});
  EXPECT_EQ(ready["phase"], "ready");
  // The listener thread writes to received without a lock, so the text is read only after the
  // join.
  listener.join();
  EXPECT_NE(received.find(R"(data: {"type":"state","phase":"ready")"), std::string::npos) << received;

  const auto refused = bridge(pos, "noSuchCommand");
  ASSERT_TRUE(refused);
  // An unknown command is answered with a record whose ok is false, whereas a body that is not
  // JSON also gets HTTP status 400.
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
    // The signal follows this change at once, so the exit itself has to write whatever is not yet
    // saved.
    ok(pos, "saveSettings", {{"values", {{"store_name", "Saved on exit"}}}});
    EXPECT_EQ(pos.terminate(), 0);
  }
  PosProcess again(folder.path());
  // A shop found on disk comes up locked, not in setup, and the setting is read after signing in.
  EXPECT_EQ(ok(again, "startUp")["phase"], "locked");
  EXPECT_EQ(ok(again, "signIn", {{"pin", "1234"}})["ok"], true);
  EXPECT_EQ(ok(again, "getSetting", {{"key", "store_name"}}), "Saved on exit");
  EXPECT_EQ(again.terminate(), 0);
}


// A raw connection to the program, for requests the HTTP client cannot make (streams left open, a
// body that is announced and never sent).
class RawConnection {
 public:
  // Connects to loopback at construction or throws, so a test holding an object of this type has a
  // working connection.
  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("cannot connect");
    }
  }
  ~RawConnection() { ::close(fd_); }
  // A copy would close the same descriptor a second time, perhaps after the number had been given
  // to another file.
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // The text has to go out in one write; a partial one is treated as a failure instead of being
  // continued, which suits the short requests sent here.
  void send(const std::string& text) {
    if (::write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) throw std::runtime_error("write");
  }
  // What arrived until `until` is in it, the other side closed or `timeout` passed.
  std::string readUntil(const std::string& until, std::chrono::seconds timeout) {
    // The deadline covers the whole call. Each poll gets just the time that is left, so a peer
    // sending a few bytes at a time cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (received_.find(until) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd fd{fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[4096];
      const auto n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      received_.append(buffer, static_cast<std::size_t>(n));
    }
    // The text is returned on a timeout or a close as well, so the caller has to check that it
    // holds what was expected. Nothing is removed from it: a later call starts with everything
    // read so far.
    return received_;
  }

 private:
  int fd_;
  std::string received_;
};

// "1,1,1…" of at least `bytes` characters.
std::string manySmallValues(std::size_t bytes) {
  // The length grows by two from one, so the result can be one character over: for 4 bytes it goes
  // from 1 to 3 to 5 and gives 1,1,1.
  std::string values = "1";
  while (values.size() < bytes) values += ",1";
  return values;
}

// The header block is left open so that callers can add their own lines; they end it with an empty
// line.
std::string requestHead(const PosProcess& pos, const std::string& line) {
  return line + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(pos.port()) + "\r\n";
}

// What a folder holds, with each file's size and time of change.
std::map<std::string, std::string> folderState(const std::filesystem::path& folder) {
  // Keys are paths relative to the folder, and the size and time make up the value, so comparing
  // two of these maps reveals a file that was added, removed or rewritten.
  std::map<std::string, std::string> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    std::string state = entry.is_regular_file() ? std::to_string(entry.file_size()) : "dir";
    state += "@" + std::to_string(entry.last_write_time().time_since_epoch().count());
    out[entry.path().lexically_relative(folder).string()] = state;
  }
  return out;
}

// Two copies on one shop would each save over the other's sales: the second one opens nothing,
// writes nothing, says why on one line and ends with a non-zero code. The lock goes with the
// process, however it ends.
TEST(BrowserMode, ASecondCopyOnTheSameDataFolderRefusesToStart) {
  qasirola::testing::TempFolder folder;
  const auto data = folder.path() / "data";
  const auto state = folder.path() / "state";
  // The second copy is pointed at the same data through XDG_DATA_HOME, and at a state folder where
  // a crash log would show up.
  const EnvChanges env = {{"XDG_DATA_HOME", data.string()}, {"XDG_STATE_HOME", state.string()}};
  auto first = std::make_unique<PosProcess>(data);
  ok(*first, "startUp");
  ok(*first, "setupShop", {{"storeName", "First"}, {"ownerName", "Owner"}, {"ownerPin", "1234"}, {"recoveryPassword", "recovery-1"}});
  const auto setUpSaved = ok(*first, "appState")["lastSavedAt"];
  ok(*first, "saveSettings", {{"values", {{"store_name", "Only one"}}}});
  // Once the change is saved, nothing is due to be written.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Saving happens some time after the command is answered, so the test polls until the save time
  // moves, for at most 30 seconds. Taking the snapshot earlier would let the first copy's own save
  // look like a write by the second.
  while (ok(*first, "appState")["lastSavedAt"] == setUpSaved && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const auto shopFolder = data / "com.qasirola.pos";
  const auto before = folderState(shopFolder);

  const auto second = runToEnd(QASIROLA_POS_EXE, {"--serve"}, env, std::chrono::seconds(20));
  EXPECT_EQ(second.exitCode, 1) << second.err;
  // The second copy must not announce an address, since no page should ever connect to it.
  EXPECT_EQ(second.out.find("browser mode:"), std::string::npos) << second.out;
  EXPECT_NE(second.err.find("[qasirola-pos] data directory in use by another running copy: " + shopFolder.string() + "\n"),
            std::string::npos)
      << second.err;
  EXPECT_EQ(folderState(shopFolder), before);
  // Being refused is an expected ending and leaves no crash report.
  EXPECT_FALSE(std::filesystem::exists(state / "qasirola-pos-crash.log"));

  // The first copy goes on, and saves what it has.
  EXPECT_EQ(ok(*first, "getSetting", {{"key", "store_name"}}), "Only one");
  EXPECT_EQ(first->terminate(), 0);
  {
    PosProcess next(data);
    EXPECT_EQ(ok(next, "startUp")["phase"], "locked");
    // Killed outright: the system releases the lock with the process.
  }
  // This start would be refused if the killed process still held the lock.
  PosProcess afterKill(data);
  EXPECT_EQ(ok(afterKill, "startUp")["phase"], "locked");
  EXPECT_EQ(afterKill.terminate(), 0);
}

// Whatever a caller holding the token sends, the program answers a bridge error in Arabic and goes
// on: a deeply nested record (which would exhaust a thread's stack once copied), a body past the
// limit for its command, and one past the largest limit, announced and never sent.
TEST(BrowserMode, OversizedOrTooDeepRequestsAreRefusedWithoutHarm) {
  qasirola::testing::TempFolder folder;
  PosProcess pos(folder.path());
  ok(pos, "startUp");
  auto client = clientFor(pos);
  const httplib::Headers token = {{"X-Qasirola-Token", pos.token()}};
  const auto post = [&](const std::string& body) { return client.Post("/bridge", token, body, "application/json"); };
  // With the record and args around it, the first case nests 50,002 levels.
  const std::size_t deep = 50000;

  struct Case {
    const char* what;
    std::string body;
    int status;
    const char* code;
    const char* message;
  };
  // The second nesting case is the exact edge: the record is one level and args adds
  // MAX_REQUEST_DEPTH more, one past the limit. The restore case shows that the larger allowance
  // does not extend to a body of many small values.
  const Case cases[] = {
      {"nested 50,000 deep", R"({"cmd":"appState","args":{"x":)" + std::string(deep, '[') + std::string(deep, ']') + "}}",
       400, "invalid_args", REQUEST_MALFORMED},
      // The request record is the first level.
      {"nested one level too deep",
       R"({"cmd":"appState","args":)" + std::string(MAX_REQUEST_DEPTH, '[') + std::string(MAX_REQUEST_DEPTH, ']') + "}",
       400, "invalid_args", REQUEST_MALFORMED},
      {"a large body for an ordinary command",
       R"({"cmd":"appState","args":{"x":")" + std::string(MAX_REQUEST_BYTES, 'a') + R"("}})", 413, "too_large",
       REQUEST_TOO_LARGE},
      {"a large body of many small values, even for a restore",
       R"({"cmd":"restoreShop","args":{"backup":[)" + manySmallValues(MAX_REQUEST_BYTES) + "]}}", 413, "too_large",
       REQUEST_TOO_LARGE},
      {"not a record", "[1,2]", 400, "invalid_args", REQUEST_MALFORMED},
  };
  for (const auto& c : cases) {
    const auto res = post(c.body);
    ASSERT_TRUE(res) << c.what << ": no answer";
    EXPECT_EQ(res->status, c.status) << c.what;
    const auto reply = Json::parse(res->body);
    EXPECT_EQ(reply["ok"], false) << c.what;
    EXPECT_EQ(reply["error"]["code"], c.code) << c.what;
    EXPECT_EQ(reply["error"]["message"], c.message) << c.what;
    expectNoCors(*res);
  }

  // Records as deep as the limit pass.
  const auto deepest = post(R"({"cmd":"appState","args":{"x":)" + std::string(MAX_REQUEST_DEPTH - 2, '[') +
                            std::string(MAX_REQUEST_DEPTH - 2, ']') + "}}");
  // The record and args take two levels and x adds MAX_REQUEST_DEPTH − 2, which lands on the limit
  // itself.
  ASSERT_TRUE(deepest);
  EXPECT_EQ(Json::parse(deepest->body)["ok"], true) << deepest->body;

  // A restore has its own, larger limit: a backup past the ordinary one reaches the vault, which
  // judges its bytes.
  const std::string backup(MAX_REQUEST_BYTES + 1024, 'A');
  const auto restore = post(Json{{"cmd", "restoreShop"}, {"args", {{"backup", backup}, {"recoveryPassword", "x"}}}}.dump());
  ASSERT_TRUE(restore);
  const auto restored = Json::parse(restore->body);
  EXPECT_EQ(restored["ok"], false);
  // The bytes are no real backup, so the restore still fails; what matters is that it fails for a
  // reason other than size.
  EXPECT_NE(restored["error"]["code"], "too_large") << restore->body;

  // Past the largest limit nothing is kept: the server answers once it stops waiting for the body.
  RawConnection raw(pos.port());
  // Content-Length announces one byte more than the largest limit, but a single brace is sent and
  // the connection stays open.
  raw.send(requestHead(pos, "POST /bridge") + "X-Qasirola-Token: " + pos.token() +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(MAX_RESTORE_REQUEST_BYTES + 1) +
           "\r\n\r\n{");
  // The error record sits inside the reply record, so two closing braces mark the end of the
  // answer.
  const auto answer = raw.readUntil("}}", std::chrono::seconds(30));
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 413")) << "[" << answer << "]";
  EXPECT_NE(answer.find(REQUEST_TOO_LARGE), std::string::npos) << answer;

  // The program still answers, and the phase is the one startUp left: none of the refused requests
  // changed it.
  EXPECT_EQ(ok(pos, "appState")["phase"], "setup");
  EXPECT_EQ(pos.terminate(), 0);
}

// Each open event stream holds a server thread; many of them (pages reloaded, tabs left open)
// must still leave threads for the bridge. The newest streams stay open and get the events.
TEST(BrowserMode, ManyEventStreamsLeaveTheBridgeThreadsToAnswer) {
  qasirola::testing::TempFolder folder;
  PosProcess pos(folder.path());
  // The vector keeps the connections open until the test ends; letting one go out of scope would
  // close its stream.
  std::vector<std::unique_ptr<RawConnection>> streams;
  for (int i = 0; i < 24; ++i) {
    streams.push_back(std::make_unique<RawConnection>(pos.port()));
    // The extra line break ends the headers and lets the server begin streaming.
    streams.back()->send(requestHead(pos, "GET /events?token=" + pos.token()) + "\r\n");
  }
  auto client = clientFor(pos);
  // If the streams had used up the threads, this call would time out and leave an empty result
  // instead of hanging the test.
  client.set_read_timeout(30, 0);
  const auto res = client.Post("/bridge", {{"X-Qasirola-Token", pos.token()}},
                               Json{{"cmd", "startUp"}, {"args", Json::object()}}.dump(), "application/json");
  ASSERT_TRUE(res) << "the bridge did not answer";
  EXPECT_EQ(Json::parse(res->body)["result"]["phase"], "setup");
  // The last stream opened is the one that has to be alive, and startUp's phase change has to
  // reach it.
  EXPECT_NE(streams.back()->readUntil(R"("phase":"setup")", std::chrono::seconds(30)).find(R"("phase":"setup")"),
            std::string::npos);
  EXPECT_EQ(pos.terminate(), 0);
}

TEST(BrowserMode, SigtermWhenTheShopCannotBeSavedLeavesItInAFileNamedInTheCrashLog) {
  qasirola::testing::TempFolder folder;
  qasirola::testing::TempFolder state;
  // The value is copied into a string at once, because setenv may invalidate the pointer that
  // getenv returned.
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
    // The file goes first, since a directory cannot be created over it. The subfolder keeps the
    // new directory from being empty, so it cannot simply be removed or replaced.
    std::filesystem::remove(mainRecord);
    std::filesystem::create_directories(mainRecord / "in-the-way");
    ok(pos, "saveSettings", {{"values", {{"store_name", "Kept although unsaved"}}}});
    exitCode = pos.terminate();
  }
  // A variable that was unset before is removed again; setting it to an empty text would not be
  // the same for later tests.
  saved ? setenv("XDG_STATE_HOME", keep.c_str(), 1) : unsetenv("XDG_STATE_HOME");
  // The exit code tells the caller that the normal save failed, even though the data was kept
  // elsewhere.
  EXPECT_EQ(exitCode, 1);

  std::ifstream log(state.path() / "qasirola-pos-crash.log");
  const std::string report((std::istreambuf_iterator<char>(log)), {});
  std::smatch found;
  // The path in the log is captured up to its extension and must hold no spaces to match.
  ASSERT_TRUE(std::regex_search(report, found, std::regex("the unsaved shop was written to (\\S+\\.qlpos)"))) << report;
  const std::filesystem::path fallback = found[1].str();
  // The fallback stands directly in the data folder, outside the program's own subfolder where the
  // save was blocked.
  EXPECT_EQ(fallback.parent_path(), folder.path());
  std::ifstream in(fallback, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  // A backup like any other: it opens with the recovery password and holds the last change.
  auto opened = store::Vault::openWithPassword(bytes, "recovery-1", store::DeviceKey::generate());
  EXPECT_EQ(store::getSetting(*store::Database::open(std::move(opened.image)), "store_name"),
            "Kept although unsaved");
}

}  // namespace
}  // namespace qasirola::host::testing
