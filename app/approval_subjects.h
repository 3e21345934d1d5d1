#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "app/approval_tickets.h"
#include "app/json.h"
#include "store/context.h"

namespace qasirola::app {

// What a manager is asked to approve for one call of a guarded command.
struct ApprovalSubject {
  std::string perm;
  std::string reason;  // empty when the command has none
};

using SubjectOf = std::function<ApprovalSubject(const store::DomainContext& ctx, const Json& args)>;

// The guarded commands that take an approval ticket, and how the core words each approval. The
// same words are shown in the dialog, bound to the ticket and journalled, so a ticket asked for one
// operation cannot be spent on another. Filled when the commands are registered; read on the shop
// thread.
class ApprovalSubjects {
 public:
  void add(std::string cmd, SubjectOf subjectOf);
  // A command approved under a fixed permission, without a reason.
  void add(std::string cmd, std::string perm);

  // Throws std::invalid_argument for a command that takes no approval, and the operation's own
  // PosError for arguments it would refuse.
  ApprovalSubject subject(const store::DomainContext& ctx, std::string_view cmd, const Json& args) const;
  // The subject with the command and its arguments (the ticket itself left out).
  ApprovalScope scope(const store::DomainContext& ctx, std::string_view cmd, const Json& args) const;

 private:
  std::map<std::string, SubjectOf, std::less<>> subjects_;
};

}  // namespace qasirola::app
