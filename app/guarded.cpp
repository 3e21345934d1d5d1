#include "app/guarded.h"

#include "access/approval.h"
#include "app/args.h"
#include "app/session.h"
#include "store/database.h"

namespace qasirola::app {

GuardedCall::GuardedCall(Session& session, const Json& args, std::string perm)
    : session_(&session), perm_(std::move(perm)), epoch_(session.epoch()) {
  session.requireContext();
  if (const auto ticket = optionalText(args, "approval")) grant_ = session.redeemApproval(*ticket, perm_);
}

store::DomainContext GuardedCall::context() const {
  auto ctx = session_->resumeContext(epoch_);
  if (grant_) ctx.approver = grant_->approver;
  return ctx;
}

void GuardedCall::journal(const store::DomainContext& ctx) const {
  if (!grant_) return;
  ctx.db.tx([&] { access::journalApproval(ctx, perm_, grant_->reason); });
}

void addGuarded(CommandRegistry& registry, Session& session, std::string name, std::string perm, GuardedAction fn) {
  registry.addSync(std::move(name), [&session, perm = std::move(perm), fn = std::move(fn)](const Json& args) {
    const GuardedCall call(session, args, perm);
    const auto ctx = call.context();
    auto result = fn(ctx, args);
    call.journal(ctx);
    return result;
  });
}

}  // namespace qasirola::app
