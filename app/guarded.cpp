/*
 * Ties an approval to one command call: registering a command also registers how its approval is
 * worded, and each call redeems its ticket first, runs the action with the approver in the
 * context, then journals the approval in the same transaction.
 */
#include "app/guarded.h"

#include "access/approval.h"
#include "app/args.h"
#include "app/session.h"
#include "store/database.h"

namespace qasirola::app {

GuardedCall::GuardedCall(Session& session, std::string_view cmd, const Json& args)
    : session_(&session), epoch_(session.epoch()) {
  session.requireContext();
  if (const auto ticket = optionalText(args, "approval")) grant_ = session.redeemApproval(*ticket, cmd, args);
}

store::DomainContext GuardedCall::context() const {
  auto ctx = session_->resumeContext(epoch_);
  if (grant_) ctx.approver = grant_->approver;
  return ctx;
}

void GuardedCall::journal(const store::DomainContext& ctx) const {
  if (!grant_) return;
  ctx.db.tx([&] { access::journalApproval(ctx, grant_->scope.perm, grant_->scope.reason); });
}

void addGuarded(CommandRegistry& registry, Session& session, std::string name, std::string perm, GuardedAction fn,
                SubjectOf subjectOf) {
  // With `subjectOf`, `perm` is not registered at all: the subject has to supply the permission
  // itself.
  if (subjectOf) {
    session.approvalSubjects().add(name, std::move(subjectOf));
  } else {
    session.approvalSubjects().add(name, std::move(perm));
  }
  registry.addSync(name, [&session, name, fn = std::move(fn)](const Json& args) {
    const GuardedCall call(session, name, args);
    const auto ctx = call.context();
    return ctx.db.tx([&] {
      auto result = fn(ctx, args);
      // Runs after the action, so an action that throws leaves no approval entry.
      call.journal(ctx);
      return result;
    });
  });
}

}  // namespace qasirola::app
