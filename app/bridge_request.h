#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/command_registry.h"
#include "app/json.h"

namespace qasirola::app {

// Every bridge request, in the window and in browser mode, is held to these before it is parsed:
// a page (or any caller holding the token) must not be able to exhaust the memory or the stack of
// the program that keeps the shop's unsaved work.
//
// Photos travel as data URLs of a few hundred KB and a raw print job as at most 1 MiB of byte
// values written as numbers (up to 4 MiB of text).
inline constexpr std::size_t MAX_REQUEST_BYTES = std::size_t{8} << 20;
// A restore carries a whole backup as base64 text: a busy shop of several hundred MB fits.
inline constexpr std::size_t MAX_RESTORE_REQUEST_BYTES = std::size_t{1} << 30;
inline constexpr const char* RESTORE_COMMAND = "restoreShop";
// A restore request is a handful of values; more in a body that large is not a restore.
inline constexpr std::size_t MAX_RESTORE_REQUEST_VALUES = 32;
// An import of products carries the lines of a whole file (at most 50,000, each a record of a
// dozen short texts): its own limits, well below a restore's bytes and far below its memory.
inline constexpr std::size_t MAX_IMPORT_REQUEST_BYTES = std::size_t{64} << 20;
inline constexpr const char* IMPORT_COMMAND = "importProducts";
inline constexpr std::size_t MAX_IMPORT_REQUEST_VALUES = 50'001 * 20;
// Records nest at most this many levels, the request record itself being the first; the deepest
// records the screens send are a few levels deep.
inline constexpr int MAX_REQUEST_DEPTH = 32;

struct BridgeRequest {
  std::string cmd;
  Json args;
};

// `{cmd, args}` from the request body. Throws store::PosError with code "too_large" for a body over
// the limits (checked before parsing, and while parsing for the depth and for what a large body may
// hold), and with code "invalid_args" for anything that is not such a record.
BridgeRequest readBridgeRequest(std::string_view body);

// The one entry of every bridge request, in the window and in browser mode: reads `{cmd, args}`
// from the body and dispatches it. The reply record reaches `done`, at once for a request refused
// unread. Returns false for such a request (browser mode answers it with an HTTP error status).
bool handleRequest(CommandRegistry& commands, std::string_view body, Reply::Done done);

}  // namespace qasirola::app
