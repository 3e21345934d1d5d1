#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/approval_subjects.h"
#include "app/approval_tickets.h"
#include "app/command_registry.h"
#include "store/context.h"

namespace qasirola::app {

class Session;

// One call of a guarded command: the signed-in user's context, with the approver of the
// `approval` ticket in the arguments when there is one (the ticket is used up here, and must have
// been given for this very call). The action checks the permission itself; `journal` then records
// the approval, in the action's own transaction.
class GuardedCall {
 public:
  GuardedCall(Session& session, std::string_view cmd, const Json& args);

  // The context; after work on a worker it is refused when the user or the shop changed meanwhile.
  store::DomainContext context() const;
  // The `approval` journal entry when an approver acted; call it inside the action's transaction,
  // so that the two commit together.
  void journal(const store::DomainContext& ctx) const;

 private:
  Session* session_;
  std::optional<ApprovalGrant> grant_;
  std::uint64_t epoch_;
};

using GuardedAction = std::function<Json(const store::DomainContext& ctx, const Json& args)>;

// A guarded command that answers at once: fn(ctx, args) and the approval entry in one
// transaction. Approved under `perm`, without a reason unless `subjectOf` words one.
void addGuarded(CommandRegistry& registry, Session& session, std::string name, std::string perm, GuardedAction fn,
                SubjectOf subjectOf = nullptr);

}  // namespace qasirola::app
