/*
 * Sends one JSON request at a time to the platform over libcurl and turns the outcome into a
 * record or an exception. CurlTransport builds a fresh handle, headers and body for each call,
 * collects the answer under a size cap, and then sorts the result: no usable answer becomes a
 * TransportError, a status outside 2xx a SyncHttpError, and the rest the decoded object. Only the
 * root address and the time-out are kept between calls.
 */
#include "platform/transport.h"

#include <cstddef>
#include <mutex>

#include <curl/curl.h>

namespace qasirola::platform {

namespace {

// Far above any answer of the platform; a larger one is a fault, not something to hold in memory.
constexpr std::size_t MAX_ANSWER_BYTES = 32u * 1024u * 1024u;

constexpr const char* UNREACHABLE = "تعذر الاتصال بالمنصة.";
constexpr const char* TIMED_OUT = "انتهت مهلة الاتصال بالمنصة.";
constexpr const char* HOST_UNKNOWN = "تعذر العثور على عنوان المنصة.";
constexpr const char* INSECURE = "تعذر التحقق من الاتصال الآمن بالمنصة.";
constexpr const char* TOO_LARGE = "جواب المنصة أكبر من المسموح.";
constexpr const char* BAD_TOKEN = "رمز الربط المحفوظ غير صالح.";

// Transports built on several threads at once wait here for a single global initialisation.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

struct Answer {
  std::string text;
  bool tooLarge = false;
};

// libcurl calls this for each piece of the body. Returning fewer bytes than it was given aborts
// the transfer, and the flag tells request why.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
  auto& answer = *static_cast<Answer*>(target);
  const std::size_t bytes = size * count;
  // Checked before appending, so the text never grows past the cap; an answer of exactly 32 MiB
  // still passes.
  if (answer.text.size() + bytes > MAX_ANSWER_BYTES) {
    answer.tooLarge = true;
    return 0;  // makes libcurl stop with a write error
  }
  answer.text.append(data, bytes);
  return bytes;
}

void addHeader(HeaderList& list, const std::string& line) {
  // Appending returns the head of the list, which is the same pointer once the list is not empty.
  // Ownership is therefore released before the reset, which would otherwise free the list it is
  // about to hold. On failure the old list remains owned.
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (grown == nullptr) throw std::bad_alloc();
  (void)list.release();
  list.reset(grown);
}

const char* failureText(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return TIMED_OUT;
    case CURLE_COULDNT_RESOLVE_HOST:
      return HOST_UNKNOWN;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
      return INSECURE;
    default:
      return UNREACHABLE;
  }
}

// The answer's record; anything else than a JSON object counts as an empty one.
Json decodeRecord(const std::string& text) {
  if (text.empty()) return Json::object();
  // The false argument makes the parser return a discarded value instead of throwing.
  Json decoded = Json::parse(text, nullptr, false);
  if (decoded.is_discarded() || !decoded.is_object()) return Json::object();
  return decoded;
}

class CurlTransport final : public PlatformTransport {
 public:
  CurlTransport(std::string baseUrl, long timeoutMs) : root_(endpointRoot(baseUrl)), timeoutMs_(timeoutMs) {
    initCurlOnce();
  }

  Json request(std::string_view method, std::string_view path, const std::optional<Json>& body,
               std::string_view token) override {
    // Checked before anything is sent, since a line break in the token would start a new header.
    // An empty token passes and means no Authorization header.
    if (!headerSafeToken(token)) throw TransportError(BAD_TOKEN);
    Easy easy(curl_easy_init());
    if (!easy) throw TransportError(UNREACHABLE);
    CURL* h = easy.get();

    const std::string url = root_ + std::string(path);
    const std::string verb(method);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed, so a 302 ends as a SyncHttpError.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for time-outs, which do not suit a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs_);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "qasirola-pos/" QASIROLA_VERSION);

    HeaderList headers;
    addHeader(headers, "Accept: application/json");
    // Without this libcurl waits for a go-ahead before larger bodies, which some servers never send.
    addHeader(headers, "Expect:");
    std::string payload;
    if (body) {
      // A present but null body is sent as an empty object.
      payload = body->is_null() ? std::string("{}") : body->dump();
      addHeader(headers, "Content-Type: application/json");
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
      // libcurl keeps only this pointer, so payload is declared outside the branch to live until
      // the transfer ends. Setting it also makes the request a POST.
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, payload.c_str());
    } else {
      // libcurl would otherwise label even an empty POST as a form.
      addHeader(headers, "Content-Type:");
      if (verb == "POST") {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, "");
      }
    }
    // GET is the default and POST follows from the body options; other verbs replace the method
    // name.
    if (verb != "GET" && verb != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, verb.c_str());
    if (!token.empty()) addHeader(headers, "Authorization: Bearer " + std::string(token));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    Answer answer;
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);

    const CURLcode code = curl_easy_perform(h);
    // Tested first because the aborted transfer also reports an error code, which would otherwise
    // read as an unreachable platform.
    if (answer.tooLarge) throw TransportError(TOO_LARGE);
    if (code != CURLE_OK) throw TransportError(failureText(code));

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // Decoded before the status is judged, because a refusal may carry its own message.
    Json record = decodeRecord(answer.text);
    if (status < 200 || status > 299) {
      const auto message = record.find("message");
      if (message != record.end() && message->is_string() && !message->get_ref<const std::string&>().empty()) {
        throw SyncHttpError(message->get<std::string>(), static_cast<int>(status));
      }
      throw SyncHttpError("HTTP " + std::to_string(status), static_cast<int>(status));
    }
    return record;
  }

 private:
  std::string root_;
  long timeoutMs_;
};

}  // namespace

// Spaces, control characters and bytes above 0x7e are refused.
bool headerSafeToken(std::string_view token) {
  for (const unsigned char c : token) {
    if (c < 0x21 || c > 0x7e) return false;
  }
  return true;
}

// API_ROOT starts with a slash, so trailing ones are dropped to avoid doubling it. A base ending
// in two loses both.
std::string endpointRoot(std::string_view baseUrl) {
  while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.remove_suffix(1);
  return std::string(baseUrl) + std::string(API_ROOT);
}

std::unique_ptr<PlatformTransport> platformTransport(std::string baseUrl, long timeoutMs) {
  return std::make_unique<CurlTransport>(std::move(baseUrl), timeoutMs);
}

}  // namespace qasirola::platform
