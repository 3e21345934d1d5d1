/*
 * Cleans phone numbers in two ways: one drops every unwanted character, so "06a1" gives "061", the
 * other drops separators and rejects whatever is then not a number.
 */
#include "accounts/phone.h"

namespace qasirola::accounts {

std::string normalizePhone(std::string_view phone) {
  std::string kept;
  for (const char c : phone) {
    if ((c >= '0' && c <= '9') || c == '+') kept.push_back(c);
  }
  return kept;
}

std::string walkInPhone(std::string_view phone) {
  std::string kept;
  for (const char c : phone) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v' && c != '.' && c != '-') kept.push_back(c);
  }
  // Sets aside one leading "+", so the length counts digits only and a later "+" fails.
  const std::string_view digits = std::string_view(kept).substr(!kept.empty() && kept[0] == '+' ? 1 : 0);
  if (digits.size() < 9 || digits.size() > 15) return {};
  for (const char c : digits) {
    if (c < '0' || c > '9') return {};
  }
  return kept;
}

}  // namespace qasirola::accounts
