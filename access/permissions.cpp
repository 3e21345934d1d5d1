/*
 * Answers what a role, a user or a context may do by looking names up in the constant tables of
 * the header. Unknown names fall through to a refusal, and can adds the approver's rights to the
 * actor's before requirePermission turns a refusal into an exception.
 */
#include "access/permissions.h"

#include <algorithm>

#include "store/pos_error.h"

namespace qasirola::access {

std::span<const std::string_view> permissionsOf(std::string_view role) {
  for (const auto& entry : ROLE_PERMISSIONS) {
    if (entry.role == role) return entry.permissions;
  }
  return {};
}

bool hasPermission(std::string_view role, std::string_view perm) {
  const auto perms = permissionsOf(role);
  return std::find(perms.begin(), perms.end(), perm) != perms.end();
}

bool can(const store::DomainContext& ctx, std::string_view perm) {
  if (hasPermission(ctx.actor, perm)) return true;
  // A cashier with a manager as approver passes "refund", but not "users", which neither role
  // holds.
  return ctx.approver && ctx.approver->role != "cashier" && hasPermission(*ctx.approver, perm);
}

void requirePermission(const store::DomainContext& ctx, std::string_view perm) {
  if (!can(ctx, perm)) throw store::PosError("ليست لديك صلاحية لهذه العملية.", "forbidden");
}

bool canOpenScreen(const std::optional<store::Actor>& actor, std::string_view screen) {
  if (!actor) return false;
  for (const auto& entry : SCREEN_PERMISSIONS) {
    if (entry.screen == screen) return hasPermission(*actor, entry.permission);
  }
  // A screen missing from the table stays closed even to an owner, so a new screen needs a row
  // there.
  return false;
}

std::string roleLabel(std::string_view role) {
  if (role == "owner") return "مالك";
  if (role == "manager") return "مسير";
  if (role == "cashier") return "كاشير";
  return std::string(role);
}

}  // namespace qasirola::access
