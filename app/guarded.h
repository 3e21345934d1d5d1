#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/approval_tickets.h"
#include "app/command_registry.h"
#include "store/context.h"

namespace qasirola::app {

class Session;

// One call of a guarded command: the signed-in user's context, with the approver of the
// `approval` ticket in the arguments when there is one (the ticket is used up here). The action
// checks the permission itself; `journal` then records the approval once the action committed.
class GuardedCall {
 public:
  GuardedCall(Session& session, const Json& args, std::string perm);

  // The context; after work on a worker it is refused when the user or the shop changed meanwhile.
  store::DomainContext context() const;
  // The `approval` journal entry when an approver acted; call it after the action committed.
  void journal(const store::DomainContext& ctx) const;

 private:
  Session* session_;
  std::string perm_;
  std::optional<ApprovalGrant> grant_;
  std::uint64_t epoch_;
};

using GuardedAction = std::function<Json(const store::DomainContext& ctx, const Json& args)>;

// A guarded command that answers at once: fn(ctx, args), then the approval entry.
void addGuarded(CommandRegistry& registry, Session& session, std::string name, std::string perm, GuardedAction fn);

}  // namespace qasirola::app
