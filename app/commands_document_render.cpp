#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/session.h"
#include "documents/document_html.h"
#include "documents/document_queries.h"
#include "documents/sample_invoice.h"
#include "store/clock.h"
#include "store/pos_error.h"
#include "store/settings.h"

namespace qasirola::app {
namespace {

// A choice the screens send from a fixed list, or nothing (absent or empty); anything else is a
// faulty caller.
std::string optionalChoice(const Json& args, std::string_view key, bool (*allowed)(std::string_view)) {
  auto value = optionalText(args, key).value_or("");
  if (!value.empty() && !allowed(value)) throw std::invalid_argument(std::string(key));
  return value;
}

bool isLanguage(std::string_view lang) { return lang == "fr" || lang == "ar"; }

bool isSettingName(std::string_view key) {
  return std::any_of(std::begin(store::DEFAULT_SETTINGS), std::end(store::DEFAULT_SETTINGS),
                     [&](const store::SettingDefault& s) { return s.key == key; });
}

// The settings screen's working copy: every value a text; only the shop's own setting names are
// taken, the rest of the copy is left aside.
std::map<std::string, std::string> workingCopy(const Json& args) {
  std::map<std::string, std::string> copy;
  for (const auto& [key, value] : argRecord(args, "settings").items()) {
    if (!value.is_string()) throw std::invalid_argument("settings");
    if (isSettingName(key)) copy[key] = value.get<std::string>();
  }
  return copy;
}

}  // namespace

// A stored document as a page, and the settings screen's sample invoice.
void addDocumentRenderCommands(CommandRegistry& registry, Session& session) {
  registry.addSync("renderDocumentHtml", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    documents::DocumentRenderOptions options;
    options.templateId = optionalChoice(args, "template", documents::isDocumentTemplate);
    options.lang = optionalChoice(args, "lang", isLanguage);
    const auto document = documents::getDocument(ctx, argText(args, "documentId"));
    return Json(documents::renderDocumentHtml(ctx.db, document, options));
  });

  registry.addSync("renderSampleInvoice", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    session.requireActorPermission("settings");
    const auto today = store::ctxNow(ctx).substr(0, 10);
    return Json(documents::renderSampleInvoice(ctx.db, workingCopy(args), today));
  });
}

}  // namespace qasirola::app
