#include "access/permissions.h"
#include "access/settings_save.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/guarded.h"
#include "app/session.h"
#include "store/journal.h"
#include "store/settings.h"

namespace qasirola::app {

void addSettingsCommands(CommandRegistry& registry, Session& session) {
  registry.addSync("getAllSettings", [&session](const Json&) {
    return Json(store::getAllSettings(session.requireContext().db));
  });

  registry.addSync("getSetting", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    return Json(store::getSetting(ctx.db, argText(args, "key")));
  });

  addGuarded(registry, session, "saveSettings", "settings", [](const store::DomainContext& ctx, const Json& args) {
    // Which right is needed depends on the keys; without a record of keys the full right is.
    if (!args.contains("values") || !args["values"].is_object()) access::requirePermission(ctx, "settings");
    access::saveSettings(ctx, argRecord(args, "values"));
    return Json(nullptr);
  });

  addGuarded(registry, session, "verifyJournal", "settings", [](const store::DomainContext& ctx, const Json&) {
    access::requirePermission(ctx, "settings");
    const auto check = store::verifyJournal(ctx.db);
    Json result = {{"ok", check.ok}, {"entries", check.entries}};
    if (check.brokenAt) result["brokenAt"] = *check.brokenAt;
    if (!check.ok) result["reason"] = check.reason;
    return result;
  });
}

}  // namespace qasirola::app
