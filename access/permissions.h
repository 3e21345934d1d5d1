#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "store/context.h"

namespace qasirola::access {

inline constexpr std::string_view OWNER_PERMISSIONS[] = {
    "sell",      "discount",  "refund",   "cash_moves", "view_costs", "reports",   "products",
    "stock",     "purchases", "expenses", "customers",  "suppliers",  "users",     "settings",
    "sync",      "documents", "cash_book", "whatsapp",  "backup",
};
inline constexpr std::string_view MANAGER_PERMISSIONS[] = {
    "sell",      "discount",  "refund",    "cash_moves", "view_costs", "reports",   "products",
    "stock",     "purchases", "expenses",  "customers",  "suppliers",  "documents", "cash_book",
};
inline constexpr std::string_view CASHIER_PERMISSIONS[] = {"sell", "discount", "customers"};

struct RolePermissions {
  std::string_view role;
  std::span<const std::string_view> permissions;
};

// What each role may do; fixed, no screen edits it.
inline constexpr RolePermissions ROLE_PERMISSIONS[] = {
    {"owner", OWNER_PERMISSIONS},
    {"manager", MANAGER_PERMISSIONS},
    {"cashier", CASHIER_PERMISSIONS},
};

struct ScreenPermission {
  std::string_view screen;
  std::string_view permission;
};

// The permission that opens each screen.
inline constexpr ScreenPermission SCREEN_PERMISSIONS[] = {
    {"pos", "sell"},           {"sales", "sell"},         {"cash", "sell"},
    {"customers", "customers"}, {"online", "cash_moves"},  {"documents", "documents"},
    {"products", "products"},   {"stock", "stock"},        {"suppliers", "suppliers"},
    {"reports", "reports"},     {"whatsapp", "whatsapp"},  {"settings", "settings"},
};

// The permissions of a role; empty for a role outside the table.
std::span<const std::string_view> permissionsOf(std::string_view role);
bool hasPermission(std::string_view role, std::string_view perm);
inline bool hasPermission(const store::Actor& user, std::string_view perm) { return hasPermission(user.role, perm); }

// The actor's own permission, or that of an approver who is not a cashier.
bool can(const store::DomainContext& ctx, std::string_view perm);
// Throws PosError "forbidden" unless can(ctx, perm).
void requirePermission(const store::DomainContext& ctx, std::string_view perm);

bool canOpenScreen(const std::optional<store::Actor>& actor, std::string_view screen);

// "مالك", "مسير" or "كاشير"; any other role is shown as it is.
std::string roleLabel(std::string_view role);

}  // namespace qasirola::access
