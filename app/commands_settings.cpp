/*
 * Reads and saves the shop's settings and runs the journal verification. Reads and saves are
 * answered at once, while verification starts a background check and replies from its callback.
 * The guard made for that call travels into the callback, so the approval is journalled when the
 * result arrives.
 */
#include <memory>

#include "access/permissions.h"
#include "access/settings_save.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/guarded.h"
#include "app/journal_check.h"
#include "app/session.h"
#include "app/shop_executor.h"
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
    // With a record of keys, the choice of right is left to saveSettings; argRecord still has the
    // last word on a missing or malformed record.
    access::saveSettings(ctx, argRecord(args, "values"));
    return Json(nullptr);
  });

  // The check reads every entry and every sale: on a copy, on a worker (see JournalCheck).
  session.approvalSubjects().add("verifyJournal", "settings");
  // Shared ownership ties the checker to the registered command: the lambda below holds it, so it
  // outlives this function.
  auto journalCheck = std::make_shared<JournalCheck>(session.executor());
  registry.add("verifyJournal", [&session, journalCheck](const Json& args, Reply reply) {
    const GuardedCall call(session, "verifyJournal", args);
    const auto ctx = call.context();
    access::requirePermission(ctx, "settings");
    // The epoch goes along with the database, so the checker knows which session state the run was
    // started in.
    journalCheck->run(ctx.db, session.epoch(),
                      [call, reply](const store::JournalVerification& check, std::exception_ptr error) {
                        // The error is looked at first, because the verification result means
                        // nothing when the run failed; no approval is journalled then.
                        if (error) return reply.reject(error);
                        reply.settle([&] {
                          // Uses a context fetched now, not the one from the start of the command,
                          // since time has passed in between. A completed check is journalled even
                          // when it found the journal broken.
                          call.journal(call.context());
                          Json result = {{"ok", check.ok}, {"entries", check.entries}};
                          // The reply holds `brokenAt` and `reason` only when they apply, so
                          // readers must treat both as optional.
                          if (check.brokenAt) result["brokenAt"] = *check.brokenAt;
                          if (!check.ok) result["reason"] = check.reason;
                          return result;
                        });
                      });
  });
}

}  // namespace qasirola::app
