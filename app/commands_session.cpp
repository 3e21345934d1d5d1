/*
 * Exposes the session's life cycle to the front end: start, setup or restore, sign-in, lock and
 * manager approval. Steps that finish later take the Reply and hand it on to the session, which
 * answers when done; the rest answer at once. For an approval, the dialog first asks for the
 * subject, then sends the same command and arguments with the PIN, so the ticket is tied to that
 * very call.
 */
#include <stdexcept>

#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/session.h"
#include "store/crypto.h"

namespace qasirola::app {

void addSessionCommands(CommandRegistry& registry, Session& session) {
  registry.add("startUp", [&session](const Json&, Reply reply) { session.startUp(std::move(reply)); });
  registry.addSync("appState", [&session](const Json&) { return session.snapshot(); });

  registry.add("setupShop", [&session](const Json& args, Reply reply) {
    session.setupShop({argText(args, "storeName"), argText(args, "ownerName"), argText(args, "ownerPin"),
                       argText(args, "recoveryPassword")},
                      std::move(reply));
  });

  registry.add("restoreShop", [&session](const Json& args, Reply reply) {
    // Comes before decoding, so when a restore is not allowed the backup text is never processed.
    session.requireRestoreAllowed();
    auto backup = store::crypto::base64Decode(argText(args, "backup"));
    if (!backup) throw std::invalid_argument("argument backup must be base64");
    // The decoded backup is moved, not copied, since it can be large; it must not be used after
    // this call.
    session.restoreShop(std::move(*backup), argText(args, "recoveryPassword"), std::move(reply));
  });

  registry.add("signIn", [&session](const Json& args, Reply reply) {
    session.signIn(argText(args, "pin"), std::move(reply));
  });

  registry.addSync("lock", [&session](const Json&) {
    // Locks first, so the snapshot returned already shows the locked state.
    session.lock();
    return session.snapshot();
  });

  registry.addSync("reportActivity", [&session](const Json&) {
    session.reportActivity();
    return Json(nullptr);
  });

  // The approval dialog is opened with what the core will bind the ticket to: the permission and
  // the reason of this call of the guarded command, in the core's own words.
  registry.addSync("approvalSubject", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    const auto subject = session.approvalSubjects().subject(ctx, argText(args, "cmd"), argRecord(args, "args"));
    return Json{{"perm", subject.perm}, {"reason", subject.reason}};
  });

  registry.add("approve", [&session](const Json& args, Reply reply) {
    // Called only for its refusal: without an open context it throws and the PIN is never read.
    session.requireContext();
    session.approve(argText(args, "cmd"), argRecord(args, "args"), argText(args, "pin"), std::move(reply));
  });
}

}  // namespace qasirola::app
