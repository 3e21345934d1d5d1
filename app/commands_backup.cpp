#include "access/permissions.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/guarded.h"
#include "app/session.h"
#include "store/clock.h"
#include "store/crypto.h"
#include "store/pos_error.h"

namespace qasirola::app {
namespace {

constexpr const char* PERM = "backup";

Json backupFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  return {{"name", name}, {"data", store::crypto::base64Encode(bytes)}};
}

}  // namespace

void addBackupCommands(CommandRegistry& registry, Session& session) {
  session.approvalSubjects().add("exportBackup", PERM);
  registry.add("exportBackup", [&session](const Json& args, Reply reply) {
    const GuardedCall call(session, "exportBackup", args);
    access::requirePermission(call.context(), PERM);
    session.engine().exportBackup([call, reply](std::vector<std::uint8_t> bytes, std::exception_ptr error) {
      if (error) return reply.reject(error);
      reply.settle([&] {
        const auto ctx = call.context();
        call.journal(ctx);
        return backupFile("qasirola-backup-" + store::localDate() + ".qlpos", bytes);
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
        call.journal(call.context());
        return Json(nullptr);
      });
    });
  });

  session.approvalSubjects().add("readBackup", PERM);
  registry.add("readBackup", [&session](const Json& args, Reply reply) {
    const GuardedCall call(session, "readBackup", args);
    access::requirePermission(call.context(), PERM);
    auto name = argText(args, "name");
    session.engine().readBackup(name, [call, reply, name](std::optional<std::vector<std::uint8_t>> bytes,
                                                          std::exception_ptr error) {
      if (error) return reply.reject(error);
      reply.settle([&] {
        if (!bytes) throw store::PosError("النسخة الاحتياطية غير موجودة.");
        const auto ctx = call.context();
        call.journal(ctx);
        return backupFile(name, *bytes);
      });
    });
  });
}

}  // namespace qasirola::app
