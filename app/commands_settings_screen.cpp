#include <stdexcept>

#include "access/permissions.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/guarded.h"
#include "app/session.h"
#include "selling/receipts.h"
#include "store/journal.h"

namespace qasirola::app {
namespace {

// Printer names of the print system are short; anything longer is not one.
constexpr std::size_t PRINTER_NAME_MAX_BYTES = 256;

}  // namespace

void addSettingsScreenCommands(CommandRegistry& registry, Session& session) {
  // The settings screen's drawer test: journalled before the drawer is kicked by the front end's
  // printer bridge, like the counter's drawer key, so every opening leaves a trace.
  addGuarded(registry, session, "recordDrawerTest", "settings", [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, "settings");
    auto printer = argText(args, "printer");
    if (printer.size() > PRINTER_NAME_MAX_BYTES) throw std::invalid_argument("printer: name too long");
    store::appendJournal(ctx, "drawer_open", std::nullopt, Json{{"reason", "test"}, {"printer", printer}});
    return Json(nullptr);
  });

  // The receipt as it would print with the settings being edited, before they are saved.
  registry.addSync("receiptPreview", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    access::requirePermission(ctx, "settings");
    return Json(selling::sampleReceipt(ctx.db, argRecord(args, "values"), ctx.actor.name));
  });
}

}  // namespace qasirola::app
