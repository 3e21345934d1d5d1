/*
 * Connects the page's command to the printer: it checks the request, takes the armed job and
 * settles the reply from the print callback.
 */
#include <stdexcept>
#include <string>

#include "app/application.h"
#include "host/printer/spooler.h"
#include "host/silent_print.h"

namespace qasirola::host {
namespace {

using app::Json;

// A receipt is a few kilobytes; a logo in it may be larger.
constexpr std::size_t MAX_HTML_BYTES = 4 * 1024 * 1024;

// The limit counts bytes, not characters: 4 * 1024 * 1024 = 4194304 bytes pass, one more throws.
std::string htmlArg(const Json& args) {
  const auto it = args.find("html");
  if (it == args.end() || !it->is_string() || it->get_ref<const std::string&>().empty() ||
      it->get_ref<const std::string&>().size() > MAX_HTML_BYTES) {
    throw std::invalid_argument("print_silently: argument html must be a document of at most 4 MiB");
  }
  return it->get<std::string>();
}

}  // namespace

void addSilentPrintCommand(app::Application& app) {
  app.commands().add("print_silently", [&app](const Json& args, app::Reply reply) {
    app.session().requireContext();
    auto html = htmlArg(args);
    // Taken only after the session and the argument have passed, so a refused request does not use
    // up the arming. A print that fails later does.
    auto job = app.silentPrints().take();
    if (!job) throw printer::SpoolerError("not_armed");
    printWithoutDialog(std::move(*job), std::move(html), [reply = std::move(reply)](const std::string& failure) {
      if (failure.empty()) {
        reply.resolve(true);
      } else {
        reply.reject(std::make_exception_ptr(printer::SpoolerError(failure)));
      }
    });
  });
}

}  // namespace qasirola::host
