#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace qasirola::accounts {

// Offered to users in this order, the first preselected; remote commands may use these only.
inline constexpr std::array<std::string_view, 10> EXPENSE_CATEGORIES{
    "كراء", "كهرباء وماء", "أجور", "نقل", "إنترنت وهاتف", "تسويق", "صيانة", "ضرائب", "مشتريات صغيرة", "أخرى",
};
inline constexpr std::array<std::string_view, 6> CASH_IN_CATEGORIES{
    "تمويل من المالك", "سحب من البنك", "أداء فاتورة", "تحصيل", "تصحيح", "أخرى",
};
inline constexpr std::array<std::string_view, 5> CASH_OUT_CATEGORIES{
    "سحب المالك", "إيداع في البنك", "أداء مورد", "تصحيح", "أخرى",
};

inline constexpr std::string_view OTHER_CATEGORY = "أخرى";
inline constexpr std::string_view CORRECTION_CATEGORY = "تصحيح";

// The categories of a cash move of kind "in" or "out"; empty for any other kind.
std::span<const std::string_view> cashMoveCategories(std::string_view kind);
// The category a move of this kind is filed under: the given one when it belongs to the kind's
// list, else "أخرى".
std::string cashMoveCategory(std::string_view kind, std::string_view category);
// Files a move described in free words (a remote command's note): bank, then owner, else "أخرى".
std::string cashMoveCategoryFromText(std::string_view kind, std::string_view text);

}  // namespace qasirola::accounts
