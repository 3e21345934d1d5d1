/*
 * Keeps, per command, the function that says which permission and reason a manager approves, and
 * ties an approval to one exact call. scope takes the subject and adds a hash of the call's
 * arguments, so changing an argument changes the scope.
 */
#include "app/approval_subjects.h"

#include <stdexcept>
#include <utility>

#include "store/journal.h"

namespace qasirola::app {

void ApprovalSubjects::add(std::string cmd, SubjectOf subjectOf) {
  subjects_.insert_or_assign(std::move(cmd), std::move(subjectOf));
}

void ApprovalSubjects::add(std::string cmd, std::string perm) {
  add(std::move(cmd), [perm = std::move(perm)](const store::DomainContext&, const Json&) {
    return ApprovalSubject{perm, {}};
  });
}

ApprovalSubject ApprovalSubjects::subject(const store::DomainContext& ctx, std::string_view cmd,
                                          const Json& args) const {
  const auto found = subjects_.find(cmd);
  if (found == subjects_.end()) throw std::invalid_argument("command " + std::string(cmd) + " takes no approval");
  if (!args.is_object()) throw std::invalid_argument("argument args must be a record");
  return found->second(ctx, args);
}

ApprovalScope ApprovalSubjects::scope(const store::DomainContext& ctx, std::string_view cmd, const Json& args) const {
  auto [perm, reason] = subject(ctx, cmd, args);
  // Keys sorted, so that the same arguments sent in another order are the same call.
  nlohmann::json operation = args;
  // The ticket travels inside the arguments, so it is taken out before hashing; otherwise the call
  // carrying it would hash differently from the same call without it.
  operation.erase("approval");
  return {std::string(cmd), std::move(perm), std::move(reason), store::sha256Hex(operation.dump())};
}

}  // namespace qasirola::app
