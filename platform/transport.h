#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qasirola::platform {

using Json = nlohmann::json;

// The platform answered with a status outside 2xx. `what()` is the platform's own `message` when
// it sent one, else "HTTP {status}".
class SyncHttpError : public std::runtime_error {
 public:
  SyncHttpError(const std::string& message, int status) : std::runtime_error(message), status_(status) {}
  int status() const noexcept { return status_; }

 private:
  int status_;
};

// The platform could not be reached or did not answer in time: no status, only a message.
class TransportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr long DEFAULT_TIMEOUT_MS = 20000;
inline constexpr std::string_view API_ROOT = "/api/pos-sync/v1";

// One way to call the platform's HTTP interface. `path` begins with "/" and may carry a query.
// Answers the decoded JSON record (an empty record when the body is empty or not JSON); throws
// SyncHttpError or TransportError. Blocking: call it off the shop thread.
class PlatformTransport {
 public:
  virtual ~PlatformTransport() = default;
  virtual Json request(std::string_view method, std::string_view path, const std::optional<Json>& body = std::nullopt,
                       std::string_view token = {}) = 0;
};

// Whether a token can travel in a header line: visible ASCII only, nothing that ends the line.
bool headerSafeToken(std::string_view token);

// `baseUrl` without its trailing "/" characters, followed by the API root.
std::string endpointRoot(std::string_view baseUrl);

// The transport over HTTP(S) (libcurl). The time-out covers connecting, the headers and the body.
std::unique_ptr<PlatformTransport> platformTransport(std::string baseUrl, long timeoutMs = DEFAULT_TIMEOUT_MS);

}  // namespace qasirola::platform
