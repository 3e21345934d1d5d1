#include "host/browser_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "app/application.h"
#include "app/bridge_request.h"
#include "host/csp.h"
#include "host/embedded_files.h"
#include "store/crypto.h"
#include "store/text.h"

#include <httplib.h>

namespace qasirola::host {
namespace {

constexpr auto KEEP_ALIVE_EVERY = std::chrono::seconds(15);
// Each open event stream holds one of the server's threads for as long as it lasts. Past this
// many the oldest is closed (a page that reconnects opens a new one), so the bridge always keeps
// threads to answer with.
constexpr int SERVER_THREADS = 16;
constexpr std::size_t MAX_EVENT_STREAMS = 6;

bool sameToken(const std::string& given, const std::string& token) {
  if (given.size() != token.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < token.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ token[i]);
  return diff == 0;
}

// Sent with a known length: httplib would otherwise compress text bodies itself on every request.
void sendBody(httplib::Response& res, std::string body, const std::string& contentType) {
  if (body.empty()) {
    res.set_content("", contentType.c_str());
    return;
  }
  auto shared = std::make_shared<std::string>(std::move(body));
  res.set_content_provider(shared->size(), contentType.c_str(),
                           [shared](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             return sink.write(shared->data() + offset, length);
                           });
}

// The queue of one open event stream.
struct EventStream {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::string> pending;
  bool closed = false;

  void push(std::string record) {
    {
      std::lock_guard lock(mutex);
      pending.push_back(std::move(record));
    }
    wake.notify_one();
  }
  void close() {
    {
      std::lock_guard lock(mutex);
      closed = true;
    }
    wake.notify_all();
  }
};

}  // namespace

std::string newToken() { return store::toHex(store::crypto::randomArray<16>()); }

struct BrowserServer::Impl {
  Impl(app::Application& a, std::string t) : app(a), token(std::move(t)) {}

  bool hostAllowed(const httplib::Request& req) const {
    const auto host = req.get_header_value("Host");
    const auto suffix = ":" + std::to_string(port);
    return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
  }

  void serveFile(const httplib::Request& req, httplib::Response& res) const {
    const auto* file = findEmbeddedFile(req.path);
    if (!file) {
      res.status = 404;
      return;
    }
    res.set_header("Cache-Control", "no-store");
    res.set_header("Content-Security-Policy", CONTENT_SECURITY_POLICY);
    res.set_header("X-Content-Type-Options", "nosniff");
    sendBody(res, decompress(*file), std::string(file->contentType));
  }

  // The body is read here, piece by piece, so that no body (announced with its length, in chunks,
  // or until the connection ends) grows past the largest limit in memory.
  void serveBridge(httplib::Response& res, const httplib::ContentReader& reader) {
    std::string body;
    bool tooLarge = false;
    const bool whole = reader([&](const char* data, std::size_t size) {
      tooLarge = size > app::MAX_RESTORE_REQUEST_BYTES - body.size();
      if (!tooLarge) body.append(data, size);
      return !tooLarge;
    });
    std::promise<app::Json> answered;
    auto answer = answered.get_future();
    const auto done = [&answered](app::Json record) { answered.set_value(std::move(record)); };
    bool read = false;
    // A length announced past the limit: the server has set 413 and kept none of the body.
    if (tooLarge || res.status == 413) {
      done(app::errorReply(std::make_exception_ptr(app::requestTooLarge())));
    } else if (!whole) {
      done(app::errorReply(std::make_exception_ptr(app::malformedRequest())));
    } else {
      read = app::handleRequest(app.commands(), std::exchange(body, std::string()), done);
    }
    const auto reply = answer.get();
    if (!read) res.status = reply["error"]["code"] == "too_large" ? 413 : 400;
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
    sendBody(res, reply.dump(-1, ' ', false, app::Json::error_handler_t::replace), "application/json");
  }

  void serveEvents(httplib::Response& res) {
    auto stream = std::make_shared<EventStream>();
    // Sent at once, so the page (and a test) knows the stream is open and subscribed.
    stream->pending.push_back(":\n\n");
    {
      std::lock_guard lock(streamsMutex);
      if (stopping) {
        res.status = 503;
        return;
      }
      if (streams.size() >= MAX_EVENT_STREAMS) {
        streams.front()->close();
        streams.pop_front();
      }
      streams.push_back(stream);
    }
    const auto subscription = app.events().subscribe([stream](const app::Json& event) {
      stream->push("data: " + event.dump() + "\n\n");
    });
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_chunked_content_provider(
        "text/event-stream",
        [stream](std::size_t, httplib::DataSink& sink) {
          std::unique_lock lock(stream->mutex);
          stream->wake.wait_for(lock, KEEP_ALIVE_EVERY, [&] { return stream->closed || !stream->pending.empty(); });
          if (stream->closed) return false;
          std::string out;
          while (!stream->pending.empty()) {
            out += stream->pending.front();
            stream->pending.pop_front();
          }
          lock.unlock();
          // A comment line keeps the connection (and the check that the page is still there) alive.
          if (out.empty()) out = ":\n\n";
          return sink.write(out.data(), out.size());
        },
        [this, stream, subscription](bool) {
          app.events().unsubscribe(subscription);
          std::lock_guard lock(streamsMutex);
          std::erase(streams, stream);
        });
  }

  void install() {
    server.new_task_queue = [] { return new httplib::ThreadPool(SERVER_THREADS); };
    server.set_payload_max_length(app::MAX_RESTORE_REQUEST_BYTES);
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (!hostAllowed(req)) {
        res.status = 403;
        return httplib::Server::HandlerResponse::Handled;
      }
      const bool needsToken = req.path == "/bridge" || req.path == "/events";
      if (needsToken) {
        const auto given =
            req.path == "/bridge" ? req.get_header_value("X-Qasirola-Token") : req.get_param_value("token");
        if (!sameToken(given, token)) {
          res.status = 403;
          return httplib::Server::HandlerResponse::Handled;
        }
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server.Post("/bridge", [this](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& reader) {
      serveBridge(res, reader);
    });
    server.Get("/events", [this](const httplib::Request&, httplib::Response& res) { serveEvents(res); });
    server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { serveFile(req, res); });
  }

  app::Application& app;
  const std::string token;
  int port = 0;
  httplib::Server server;
  std::mutex streamsMutex;
  // Oldest first.
  std::deque<std::shared_ptr<EventStream>> streams;
  bool stopping = false;
  std::atomic<bool> stopRequested{false};
  std::atomic<bool> runStarted{false};
  std::atomic<bool> runEnded{false};
};

BrowserServer::BrowserServer(app::Application& app, std::string token)
    : impl_(std::make_unique<Impl>(app, std::move(token))) {
  impl_->install();
}

BrowserServer::~BrowserServer() { stop(); }

int BrowserServer::bind(int port) {
  const bool bound = port == 0 ? (port = impl_->server.bind_to_any_port("127.0.0.1")) > 0
                               : impl_->server.bind_to_port("127.0.0.1", port);
  if (!bound) throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
  impl_->port = port;
  return port;
}

std::string BrowserServer::url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/#token=" + impl_->token;
}

void BrowserServer::run() {
  impl_->runStarted = true;
  if (!impl_->stopRequested) impl_->server.listen_after_bind();
  impl_->runEnded = true;
}

void BrowserServer::stop() {
  {
    std::lock_guard lock(impl_->streamsMutex);
    impl_->stopping = true;
    for (const auto& stream : impl_->streams) stream->close();
  }
  // The server only hears stop() once it listens: a stop that comes while run() is starting waits
  // for that moment, or run() would listen for ever.
  impl_->stopRequested = true;
  while (impl_->runStarted && !impl_->runEnded) {
    if (impl_->server.is_running()) {
      impl_->server.stop();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace qasirola::host
