/*
 * Decides whether a second user's PIN authorises an action for the signed-in one.
 * submitApprovalPin reads the lock and the active users, compares the PIN and passes the match to
 * finishApproval, which counts a failure or clears the counter that sign-in uses too. An approver
 * carried in a DomainContext is what journalApproval later writes down next to the actor.
 */
#include "access/approval.h"

#include "access/lockout.h"
#include "access/permissions.h"
#include "access/pin_entry.h"
#include "store/journal.h"

namespace qasirola::access {

ApprovalResult finishApproval(store::Database& db, std::string_view perm, std::string_view actorId,
                              const std::optional<store::Actor>& user, std::int64_t now) {
  // No user means no match or a PIN that is not 4 to 8 digits; both count as a failure.
  if (!user) return {std::nullopt, wrongPinMessage(db, now)};
  if (user->role == "cashier" || user->id == actorId || !hasPermission(*user, perm)) {
    const std::int64_t lock = recordPinFailure(db, now);
    return {std::nullopt, lock > 0 ? pinWaitMessage(lock) : "هذا الحساب لا يملك صلاحية الموافقة."};
  }
  // Must come before the clearing, which would erase the very lock looked for here. A refusal at
  // this point leaves the counter as it was.
  if (auto locked = lockedMessage(db, now)) return {std::nullopt, std::move(*locked)};
  clearPinFailures(db);
  return {user, {}};
}

ApprovalResult submitApprovalPin(store::Database& db, std::string_view perm, std::string_view actorId,
                                 std::string_view pin, std::int64_t now) {
  PinEntryStart start = startPinEntry(db, now);
  if (start.refusal) return {std::nullopt, *start.refusal};
  return finishApproval(db, perm, actorId, matchPin(start.records, pin), now);
}

void journalApproval(const store::DomainContext& ctx, std::string_view perm, std::string_view reason) {
  if (!ctx.approver) return;
  store::appendJournal(ctx, "approval", std::nullopt,
                       {{"permission", perm},
                        {"reason", reason},
                        {"approver", ctx.approver->id},
                        {"approverName", ctx.approver->name},
                        {"actor", ctx.actor.id}});
}

std::string approvalPermissionLabel(std::string_view perm) {
  if (perm == "discount") return "خصم يتجاوز الحد";
  if (perm == "refund") return "إرجاع";
  if (perm == "cash_moves") return "إدخال / إخراج نقود";
  if (perm == "expenses") return "تسجيل مصروف";
  if (perm == "documents") return "فاتورة رسمية";
  if (perm == "view_costs") return "عرض التكلفة";
  if (perm == "reports") return "التقارير";
  return std::string(perm);
}

}  // namespace qasirola::access
