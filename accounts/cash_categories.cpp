/*
 * Sorts cash moves into fixed categories by direction. A chosen category is looked up in its
 * kind's list, while free text is lowered and searched for bank words, then owner words. Both
 * paths end in OTHER_CATEGORY instead of an error when nothing fits.
 */
#include "accounts/cash_categories.h"

#include <algorithm>
#include <cctype>

namespace qasirola::accounts {

namespace {

// Latin words here must be lowercase, since they are searched for in lowered text.
constexpr std::string_view BANK_WORDS[] = {"بنك",  "البنك",    "banque", "bank", "cih",
                                           "bmce", "attijari", "baridi", "بريد"};
constexpr std::string_view OWNER_WORDS[] = {"مالك", "patron", "owner", "ليا", "خديت", "perso"};

// Only Latin letters have a case here; Arabic bytes pass unchanged.
std::string asciiLower(std::string_view text) {
  std::string lower(text);
  // Taking unsigned char matters: UTF-8 bytes above 127 can be negative as plain char, which
  // std::tolower does not accept.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

template <std::size_t N>
bool mentionsAny(const std::string& lowered, const std::string_view (&words)[N]) {
  return std::any_of(std::begin(words), std::end(words),
                     [&](std::string_view word) { return lowered.find(word) != std::string::npos; });
}

}  // namespace

std::span<const std::string_view> cashMoveCategories(std::string_view kind) {
  if (kind == "in") return CASH_IN_CATEGORIES;
  if (kind == "out") return CASH_OUT_CATEGORIES;
  return {};
}

std::string cashMoveCategory(std::string_view kind, std::string_view category) {
  const auto list = cashMoveCategories(kind);
  // An unknown kind has an empty list, so nothing is listed and the result is OTHER_CATEGORY.
  const bool listed = std::find(list.begin(), list.end(), category) != list.end();
  return std::string(listed ? category : OTHER_CATEGORY);
}

std::string cashMoveCategoryFromText(std::string_view kind, std::string_view text) {
  const std::string lowered = asciiLower(text);
  // The same word means opposite things by direction: "bank" is a withdrawal from the bank for
  // "in" and a deposit for other kinds.
  if (mentionsAny(lowered, BANK_WORDS)) return kind == "in" ? "سحب من البنك" : "إيداع في البنك";
  if (mentionsAny(lowered, OWNER_WORDS)) return kind == "in" ? "تمويل من المالك" : "سحب المالك";
  return std::string(OTHER_CATEGORY);
}

}  // namespace qasirola::accounts
