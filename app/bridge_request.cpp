#include "app/bridge_request.h"

#include "app/error_reply.h"

namespace qasirola::app {
namespace {

[[noreturn]] void tooLarge() { throw requestTooLarge(); }
[[noreturn]] void malformed() { throw malformedRequest(); }

// Thrown from inside the parser, which stops at once; turned into the refusal below.
struct OverLimit {};

// Walks the request without building it. The parser keeps its nesting on the heap, but copying,
// printing or freeing a record recurses once a level: the depth is held here, before any record
// exists. A large body is also held to a count of values (objects and arrays count as one each).
class RequestShape final : public Json::json_sax_t {
 public:
  RequestShape(bool large, std::size_t maxValues) : large_(large), maxValues_(maxValues) {}

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const Json::exception&) override { return false; }

  std::size_t values() const { return values_; }

 private:
  bool open() {
    // `depth_` counts the records around this one: the request itself opens at 0.
    if (depth_ >= MAX_REQUEST_DEPTH) throw OverLimit{};
    ++depth_;
    return value();
  }
  bool close() {
    --depth_;
    return true;
  }
  bool value() {
    if (large_ && ++values_ > maxValues_) throw OverLimit{};
    return true;
  }

  bool large_;
  std::size_t maxValues_;
  int depth_ = 0;
  std::size_t values_ = 0;
};

}  // namespace

BridgeRequest readBridgeRequest(std::string_view body) {
  if (body.size() > MAX_RESTORE_REQUEST_BYTES) tooLarge();
  const bool large = body.size() > MAX_REQUEST_BYTES;
  // The command is known only once parsed: a large body is held to the import's count of values
  // when it could be one, else to a restore's, and then to the limits of the command it names.
  const std::size_t maxValues =
      body.size() <= MAX_IMPORT_REQUEST_BYTES ? MAX_IMPORT_REQUEST_VALUES : MAX_RESTORE_REQUEST_VALUES;
  // A large body may only be a restore, which is a few long texts (many small values there would
  // cost far more memory than the text itself), or an import of products.
  RequestShape shape(large, maxValues);
  try {
    if (!Json::sax_parse(body, &shape)) malformed();
  } catch (const OverLimit&) {
    if (large) tooLarge();
    malformed();
  }
  // Built only once its shape is known to be safe; without a callback the parser stays linear
  // in the number of values.
  Json request = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!request.is_object()) malformed();
  const auto cmd = request.find("cmd");
  if (cmd == request.end() || !cmd->is_string()) malformed();
  if (large) {
    const bool restore = *cmd == RESTORE_COMMAND && shape.values() <= MAX_RESTORE_REQUEST_VALUES;
    const bool import = *cmd == IMPORT_COMMAND && body.size() <= MAX_IMPORT_REQUEST_BYTES;
    if (!restore && !import) tooLarge();
  }
  BridgeRequest out{cmd->get<std::string>(), Json::object()};
  if (const auto args = request.find("args"); args != request.end()) out.args = std::move(*args);
  return out;
}

bool handleRequest(CommandRegistry& commands, std::string_view body, Reply::Done done) {
  BridgeRequest request;
  try {
    request = readBridgeRequest(body);
  } catch (const store::PosError&) {
    done(errorReply(std::current_exception()));
    return false;
  }
  commands.dispatch(std::move(request.cmd), std::move(request.args), std::move(done));
  return true;
}

}  // namespace qasirola::app
