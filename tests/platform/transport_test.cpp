/*
 * Exercises the real HTTP transport against a small server on the loopback address. SetUp
 * registers the routes, binds a free port and runs the server on its own thread; TearDown releases
 * any waiting handler, stops the server and joins the thread. Most behaviour is checked by one
 * table, whose rows give a request and the outcome it must have: a JSON record, an HTTP error with
 * its message and status, or a transport failure. Separate tests cover the root address, a token
 * with a line break and concurrent use.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/transport.h"

namespace qasirola::platform {
namespace {

// A port on the loopback address where nothing listens.
int closedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zero-initialised, so the port is 0 and the system picks a free one at bind; getsockname then
  // reads back which one it chose.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // Goes in as the size of the buffer and comes back as the size of the address written.
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  // The port is stored in network byte order and must be converted before it goes into a URL.
  return ntohs(address.sin_port);
}

// Keeps an absent header (null) apart from a header that is present but empty, so the table can
// require that none was sent.
Json nullOr(const httplib::Request& req, const char* header) {
  return req.has_header(header) ? Json(req.get_header_value(header)) : Json();
}

// A small platform on loopback: /echo answers what it received, the others one fault each.
class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Routes are registered under the same root that the transport adds, so a wrong prefix would
    // end in a 404.
    const std::string root(API_ROOT);
    const auto echo = [](const httplib::Request& req, httplib::Response& res) {
      // The target is the raw request line path with its query string, which lets a test see that
      // the query was not dropped.
      const Json seen{{"method", req.method},
                      {"target", req.target},
                      {"accept", nullOr(req, "Accept")},
                      {"contentType", nullOr(req, "Content-Type")},
                      {"authorization", nullOr(req, "Authorization")},
                      {"body", req.body}};
      res.set_content(seen.dump(), "application/json");
    };
    server_.Get(root + "/echo", echo);
    server_.Post(root + "/echo", echo);
    server_.Get(root + "/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server_.Get(root + "/refused", [](const httplib::Request&, httplib::Response& res) {
      res.status = 400;
      res.set_content(R"({"message":"رمز الربط منتهي"})", "application/json");
    });
    server_.Get(root + "/blank-message", [](const httplib::Request&, httplib::Response& res) {
      res.status = 422;
      res.set_content(R"({"message":""})", "application/json");
    });
    server_.Get(root + "/gateway", [](const httplib::Request&, httplib::Response& res) {
      res.status = 502;
      res.set_content("<html>bad gateway</html>", "text/html");
    });
    // The target is a working route: a client that followed the redirect would get a 200 with a
    // record, not the expected 302.
    server_.Get(root + "/moved", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/api/pos-sync/v1/echo");
    });
    server_.Get(root + "/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    server_.Get(root + "/broken", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("{\"orders\": [", "application/json");
    });
    server_.Get(root + "/list", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("[1, 2]", "application/json");
    });
    server_.Get(root + "/slow", [this](const httplib::Request&, httplib::Response& res) {
      // Waits up to 500 × 10 ms = 5 s, far beyond the 300 ms allowed by the time-out case, but
      // ends early once TearDown sets released_.
      for (int i = 0; i < 500 && !released_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      res.set_content("{}", "application/json");
    });
    // Binding happens before the thread starts, so the port is known here and no test has to guess
    // it. A failed bind gives a negative number, and the assertion then leaves SetUp before any
    // thread exists.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only reaches a server that is already running.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  void TearDown() override {
    // Must come before stop and join: a /slow handler still sleeping would otherwise hold up the
    // end of the test for the rest of its 5 seconds.
    released_ = true;
    server_.stop();
    // The thread was never started if binding failed, and joining such a thread throws.
    if (thread_.joinable()) thread_.join();
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  httplib::Server server_;
  std::thread thread_;
  // Atomic because the test thread sets it while a handler on a server thread reads it.
  std::atomic<bool> released_ = false;
  int port_ = 0;
};

TEST(EndpointRootTest, DropsEveryTrailingSlash) {
  EXPECT_EQ(endpointRoot("https://shop.example"), "https://shop.example/api/pos-sync/v1");
  EXPECT_EQ(endpointRoot("https://shop.example///"), "https://shop.example/api/pos-sync/v1");
}

// What a request should lead to. The three builders below each fill one kind: a record, an HTTP
// message with its status, or a transport failure. httpStatus has meaning only beside httpMessage.
struct Outcome {
  std::optional<Json> record;
  std::optional<std::string> httpMessage;
  int httpStatus = 0;
  bool transportFailure = false;
};

Outcome record(Json value) {
  Outcome outcome;
  outcome.record = std::move(value);
  return outcome;
}
Outcome httpError(std::string message, int status) {
  Outcome outcome;
  outcome.httpMessage = std::move(message);
  outcome.httpStatus = status;
  return outcome;
}
Outcome unreachable() {
  Outcome outcome;
  outcome.transportFailure = true;
  return outcome;
}

// The record /echo must answer. The accept header is fixed, since the transport sends it with each
// request; contentType and authorization are Json so that a row can pass null for a header that
// must be absent.
Json echoed(std::string method, std::string target, Json contentType, Json authorization, std::string body) {
  return {{"method", std::move(method)},
          {"target", "/api/pos-sync/v1" + std::move(target)},
          {"accept", "application/json"},
          {"contentType", std::move(contentType)},
          {"authorization", std::move(authorization)},
          {"body", std::move(body)}};
}

// The last two fields of Case have defaults, so a row names a time-out or the closed port only
// when it needs one. Unusable bodies on a 200 count as an empty record, while an error status
// without a usable message becomes "HTTP " and its number.
TEST_F(TransportTest, RequestsAndAnswers) {
  struct Case {
    std::string label;
    std::string baseSuffix;
    std::string method;
    std::string path;
    std::optional<Json> body;
    std::string token;
    Outcome expected;
    long timeoutMs = 5000;
    bool refusedPort = false;
  };
  const Json none;
  const std::vector<Case> cases = {
      {"plain GET", "", "GET", "/echo", std::nullopt, "", record(echoed("GET", "/echo", none, none, ""))},
      {"trailing slashes, body and token", "///", "POST", "/echo", Json{{"a", 1}}, "t0k",
       record(echoed("POST", "/echo", "application/json", "Bearer t0k", R"({"a":1})"))},
      {"empty record is sent as {}", "/", "POST", "/echo", Json::object(), "",
       record(echoed("POST", "/echo", "application/json", none, "{}"))},
      {"POST without body has no content type", "", "POST", "/echo", std::nullopt, "t",
       record(echoed("POST", "/echo", none, "Bearer t", ""))},
      {"query string kept", "", "GET", "/echo?since=a1&limit=200", std::nullopt, "",
       record(echoed("GET", "/echo?since=a1&limit=200", none, none, ""))},
      {"404 with empty body", "", "GET", "/missing", std::nullopt, "", httpError("HTTP 404", 404)},
      {"400 with message", "", "GET", "/refused", std::nullopt, "", httpError("رمز الربط منتهي", 400)},
      {"empty message", "", "GET", "/blank-message", std::nullopt, "", httpError("HTTP 422", 422)},
      {"error page", "", "GET", "/gateway", std::nullopt, "", httpError("HTTP 502", 502)},
      {"redirect not followed", "", "GET", "/moved", std::nullopt, "", httpError("HTTP 302", 302)},
      {"200 empty body", "", "GET", "/empty", std::nullopt, "", record(Json::object())},
      {"200 broken JSON", "", "GET", "/broken", std::nullopt, "", record(Json::object())},
      {"200 JSON that is not a record", "", "GET", "/list", std::nullopt, "", record(Json::object())},
      {"answer slower than the time-out", "", "GET", "/slow", std::nullopt, "", unreachable(), 300},
      {"connection refused", "", "GET", "/echo", std::nullopt, "", unreachable(), 5000, true},
  };
  const int refused = closedPort();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The suffix adds trailing slashes to the address, which must not reach the request target.
    const std::string address =
        (c.refusedPort ? "http://127.0.0.1:" + std::to_string(refused) : base()) + c.baseSuffix;
    const auto transport = platformTransport(address, c.timeoutMs);
    // Each way out asserts that the row expected it, so an answer where an error was due fails as
    // clearly as the wrong error.
    try {
      const Json answer = transport->request(c.method, c.path, c.body, c.token);
      ASSERT_TRUE(c.expected.record.has_value()) << "answered " << answer.dump();
      EXPECT_EQ(answer, *c.expected.record);
    } catch (const SyncHttpError& e) {
      ASSERT_TRUE(c.expected.httpMessage.has_value()) << e.what();
      // The expected value is a std::string, so this compares the text and not two pointers.
      EXPECT_EQ(e.what(), *c.expected.httpMessage);
      EXPECT_EQ(e.status(), c.expected.httpStatus);
    } catch (const TransportError& e) {
      EXPECT_TRUE(c.expected.transportFailure) << e.what();
      EXPECT_FALSE(std::string(e.what()).empty());
    }
  }
}

TEST_F(TransportTest, TokenThatWouldBreakTheHeaderIsRefused) {
  const auto transport = platformTransport(base());
  // The line break would end the Authorization header and start a second one, so the request must
  // fail as a TransportError instead of being sent.
  EXPECT_THROW(transport->request("GET", "/echo", std::nullopt, "abc\r\nX-Injected: 1"), TransportError);
}

TEST_F(TransportTest, ConcurrentRequestsEachGetTheirOwnAnswer) {
  const auto transport = platformTransport(base());
  std::vector<std::thread> threads;
  // Sized before the threads start: each thread writes only its own element and the vector never
  // reallocates, so no lock is needed.
  std::vector<Json> answers(4);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    threads.emplace_back([&, i] {
      // An exception leaving a thread function ends the whole program. It is stored as an answer
      // instead, which then fails the comparisons below.
      try {
        answers[i] = transport->request("POST", "/echo", Json{{"n", i}}, "t" + std::to_string(i));
      } catch (const std::exception& e) {
        answers[i] = {{"failure", e.what()}};
      }
    });
  }
  // All threads must be joined before the answers are read.
  for (auto& t : threads) t.join();
  for (std::size_t i = 0; i < answers.size(); ++i) {
    // /echo returns the body as a string, so it is compared with the dumped JSON. A different
    // number in answer i would mean that two requests had been mixed up.
    EXPECT_EQ(answers[i]["body"], (Json{{"n", i}}.dump()));
    EXPECT_EQ(answers[i]["authorization"], "Bearer t" + std::to_string(i));
  }
}

}  // namespace
}  // namespace qasirola::platform
