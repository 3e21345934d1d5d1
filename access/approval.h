#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/context.h"

namespace qasirola::access {

// The approving user, or the message to show under the PIN pad.
struct ApprovalResult {
  std::optional<store::Actor> approver;
  std::string error;
};

// Only an active user who is not a cashier, not the signed-in user (`actorId`) and whose role holds
// `perm` approves. The PIN of anyone else counts as a wrong PIN, as an unknown one does: otherwise
// the dialog would tell, outside the lock-out, which PINs belong to somebody.
ApprovalResult finishApproval(store::Database& db, std::string_view perm, std::string_view actorId,
                              const std::optional<store::Actor>& user, std::int64_t now);
// startPinEntry, matchPin and finishApproval in one synchronous call (see pin_entry.h).
ApprovalResult submitApprovalPin(store::Database& db, std::string_view perm, std::string_view actorId,
                                 std::string_view pin, std::int64_t now);

// Appends the `approval` entry when the context carries an approver; call it after the approved
// action has committed.
void journalApproval(const store::DomainContext& ctx, std::string_view perm, std::string_view reason);

// The label of a permission in the approval dialog; its name when it has none.
std::string approvalPermissionLabel(std::string_view perm);

}  // namespace qasirola::access
