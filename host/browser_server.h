#pragma once

#include <memory>
#include <string>

namespace qasirola::app {
class Application;
}

namespace qasirola::host {

// 32 hex digits from the secure random source; a new one every start.
std::string newToken();

// Browser mode: the embedded front end, the bridge (POST /bridge) and the core's events
// (GET /events, Server-Sent Events) over HTTP on 127.0.0.1 only. The bridge and the events need the
// token printed at start; a request whose Host is not this address and port is refused, so a web
// page elsewhere cannot reach the till through a name it points at 127.0.0.1.
class BrowserServer {
 public:
  BrowserServer(app::Application& app, std::string token);
  ~BrowserServer();
  BrowserServer(const BrowserServer&) = delete;
  BrowserServer& operator=(const BrowserServer&) = delete;

  // Binds 127.0.0.1 on `port` (0: the system picks) and returns the port; throws when it cannot.
  int bind(int port);
  // "http://127.0.0.1:PORT/#token=TOKEN"
  std::string url() const;
  // Serves until stop(); call after bind.
  void run();
  // Ends the event streams and the server; run() returns once the open requests are answered.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qasirola::host
