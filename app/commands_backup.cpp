/*
 * Registers the commands that export, list and read backups, change the recovery password and
 * manage the second backup place. For export, reading and the password, the handler checks the
 * permission, gives the engine a callback and returns; the callback writes the journal entry and
 * answers. The commands for the second place check the signed-in user's own permission without a
 * GuardedCall, and all answer with the same status record.
 */
#include "access/permissions.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/guarded.h"
#include "app/replies.h"
#include "app/session.h"
#include "app/shop_executor.h"
#include "store/clock.h"
#include "store/crypto.h"
#include "store/pos_error.h"

namespace qasirola::app {
namespace {

constexpr const char* PERM = "backup";

Json backupFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  // JSON has no type for raw bytes, so they travel as base64, which turns 3 bytes into 4
  // characters: a 30 MB backup becomes about 40 MB of text.
  return {{"name", name}, {"data", store::crypto::base64Encode(bytes)}};
}

// The second place as the security tab shows it; the warnings are worded here, not on screen.
Json secondPlaceStatus(const store::BackupMirror& mirror) {
  // Read once, so that folder, time and name in the reply belong to the same moment.
  const auto state = mirror.state();
  Json warnings = Json::array();
  for (const auto& warning : mirror.warnings()) {
    warnings.push_back({{"code", warning.code}, {"message", warning.message}});
  }
  return {{"folder", state.folder},
          {"lastCopyAt", orNull(state.lastCopyAt)},
          {"lastCopyName", orNull(state.lastCopyName)},
          {"copying", mirror.busy()},
          {"warnings", std::move(warnings)}};
}

}  // namespace

void addBackupCommands(CommandRegistry& registry, Session& session) {
  session.approvalSubjects().add("exportBackup", PERM);
  registry.add("exportBackup", [&session](const Json& args, Reply reply) {
    const GuardedCall call(session, "exportBackup", args);
    access::requirePermission(call.context(), PERM);
    // The call and the reply are captured by value because the callback may run after the handler
    // has returned; holding a Reply copy also keeps the command from being answered as abandoned.
    session.engine().exportBackup([&session, call, reply](std::vector<std::uint8_t> bytes, std::exception_ptr error) {
      if (error) return reply.reject(error);
      // Anything thrown while journaling, starting the copy or encoding becomes a rejected reply
      // here and does not escape into the engine.
      reply.settle([&] {
        const auto ctx = call.context();
        call.journal(ctx);
        // The name holds only the date, so two exports on one day carry the same name.
        const std::string name = "qasirola-backup-" + store::localDate() + ".qlpos";
        // The second place gets the same bytes, on its own thread; its failure is only recorded.
        auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
        // The copy and the reply share one read-only buffer, which lives until the last of them
        // lets go, without duplicating a large backup.
        session.backupMirror().copyExport(name, shared);
        return backupFile(name, *shared);
      });
    });
  });

  addGuarded(registry, session, "listBackups", PERM, [&session](const store::DomainContext& ctx, const Json&) {
    access::requirePermission(ctx, PERM);
    return Json(session.engine().listBackups());
  });

  // The new password protects the containers written from now on; older backups keep theirs.
  session.approvalSubjects().add("changeRecoveryPassword", PERM);
  registry.add("changeRecoveryPassword", [&session](const Json& args, Reply reply) {
    const GuardedCall call(session, "changeRecoveryPassword", args);
    access::requirePermission(call.context(), PERM);
    session.engine().changeRecoveryPassword(argText(args, "newPassword"), [call, reply](std::exception_ptr error) {
      if (error) return reply.reject(error);
      reply.settle([&] {
        // Written only after the engine reports success, so a failed change leaves no entry from
        // here.
        call.journal(call.context());
        return Json(nullptr);
      });
    });
  });

  registry.addSync("secondBackupPlace", [&session](const Json&) {
    session.requireActorPermission(PERM);
    return secondPlaceStatus(session.backupMirror());
  });

  // The folder is checked by writing into it, which a hung network share could stall: on a worker.
  registry.add("setSecondBackupPlace", [&session](const Json& args, Reply reply) {
    session.requireActorPermission(PERM);
    // The folder is read while the handler still runs: a missing one throws before any work is
    // queued, and the worker owns its text. The worker touches only the mirror; the session is
    // used in the success callback.
    session.executor().offload([&mirror = session.backupMirror(), folder = argText(args, "folder")] { mirror.setFolder(folder); },
                               [&session, reply] {
                                 session.mirrorNewestDaily();
                                 reply.resolve(secondPlaceStatus(session.backupMirror()));
                               },
                               [reply](std::exception_ptr error) { reply.reject(error); });
  });

  registry.addSync("copyToSecondBackupPlace", [&session](const Json&) {
    session.requireActorPermission(PERM);
    session.mirrorNewestDaily(true);
    return secondPlaceStatus(session.backupMirror());
  });

  session.approvalSubjects().add("readBackup", PERM);
  registry.add("readBackup", [&session](const Json& args, Reply reply) {
    const GuardedCall call(session, "readBackup", args);
    access::requirePermission(call.context(), PERM);
    auto name = argText(args, "name");
    // The name is copied into the callback, as `args` may be gone by the time the bytes arrive.
    session.engine().readBackup(name, [call, reply, name](std::optional<std::vector<std::uint8_t>> bytes,
                                                          std::exception_ptr error) {
      if (error) return reply.reject(error);
      reply.settle([&] {
        // Empty bytes without an error mean that no such backup was found. Throwing inside settle
        // rejects the reply with this message, before anything is journaled.
        if (!bytes) throw store::PosError("النسخة الاحتياطية غير موجودة.");
        const auto ctx = call.context();
        call.journal(ctx);
        return backupFile(name, *bytes);
      });
    });
  });
}

}  // namespace qasirola::app
