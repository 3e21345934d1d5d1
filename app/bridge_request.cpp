#include "app/bridge_request.h"

#include "app/error_reply.h"

namespace qasirola::app {
namespace {

[[noreturn]] void tooLarge() { throw requestTooLarge(); }
[[noreturn]] void malformed() { throw malformedRequest(); }

// Thrown from inside the parser, which stops at once; turned into the refusal below.
struct OverLimit {};

}  // namespace

BridgeRequest readBridgeRequest(std::string_view body) {
  if (body.size() > MAX_RESTORE_REQUEST_BYTES) tooLarge();
  const bool large = body.size() > MAX_REQUEST_BYTES;
  // The command is known only once parsed: a large body is held to the import's count of values
  // when it could be one, else to a restore's, and then to the limits of the command it names.
  const std::size_t maxValues =
      body.size() <= MAX_IMPORT_REQUEST_BYTES ? MAX_IMPORT_REQUEST_VALUES : MAX_RESTORE_REQUEST_VALUES;
  // The parser itself keeps its nesting on the heap, but copying, printing or freeing a record
  // recurses once a level: the depth is held while parsing, before any of that happens. A large
  // body may only be a restore, which is a few long texts (many small values there would cost
  // far more memory than the text itself), or an import of products.
  std::size_t values = 0;
  const Json::parser_callback_t guard = [&](int depth, Json::parse_event_t event, Json&) {
    const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    // `depth` counts the records around this one: the request itself opens at 0.
    if (opens && depth >= MAX_REQUEST_DEPTH) throw OverLimit{};
    if (large && (opens || event == Json::parse_event_t::value) && ++values > maxValues) {
      throw OverLimit{};
    }
    return true;
  };
  Json request;
  try {
    request = Json::parse(body, guard, /*allow_exceptions=*/false);
  } catch (const OverLimit&) {
    if (large) tooLarge();
    malformed();
  }
  if (!request.is_object()) malformed();
  const auto cmd = request.find("cmd");
  if (cmd == request.end() || !cmd->is_string()) malformed();
  if (large) {
    const bool restore = *cmd == RESTORE_COMMAND && values <= MAX_RESTORE_REQUEST_VALUES;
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
