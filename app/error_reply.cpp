#include "app/error_reply.h"

#include <stdexcept>
#include <string>

#include "platform/transport.h"
#include "store/vault.h"
#include "store/vault_store.h"

namespace qasirola::app {

Json okReply(Json result) { return Json{{"ok", true}, {"result", std::move(result)}}; }

ErrorRecord describeError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const store::PosError& e) {
    return {"PosError", e.code(), e.what(), ""};
  } catch (const store::VaultError& e) {
    return {"VaultError", e.code(), e.what(), ""};
  } catch (const platform::SyncHttpError& e) {
    return {"SyncHttpError", "http_" + std::to_string(e.status()), e.what(), ""};
  } catch (const platform::TransportError& e) {
    // The network's own words (unreachable, timed out): the user sees them.
    return {"Error", "network", e.what(), ""};
  } catch (const store::StorageError& e) {
    return {"Error", "storage", e.what(), ""};
  } catch (const std::invalid_argument& e) {
    // A caller that sends what no screen sends: the field it got wrong is for the developer.
    return {"Error", "invalid_args", REQUEST_MALFORMED, e.what()};
  } catch (const std::exception& e) {
    return {"Error", "error", UNEXPECTED_ERROR, e.what()};
  } catch (...) {
    return {"Error", "error", UNEXPECTED_ERROR, ""};
  }
}

Json errorReply(std::exception_ptr error) {
  auto [name, code, message, detail] = describeError(error);
  Json record{{"name", std::move(name)}, {"code", std::move(code)}, {"message", std::move(message)}};
  if (!detail.empty()) record["detail"] = std::move(detail);
  return Json{{"ok", false}, {"error", std::move(record)}};
}

}  // namespace qasirola::app
