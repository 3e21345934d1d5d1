#pragma once

#include <string>
#include <string_view>

namespace qasirola::accounts {

// Keeps digits and "+" only: "06 12-34 56 78" gives "0612345678". Empty means no phone.
std::string normalizePhone(std::string_view phone);

// A phone typed at the counter for a customer not in the list: blanks, points and hyphens removed,
// then an optional "+" and 9 to 15 digits; anything else gives empty (no phone kept).
std::string walkInPhone(std::string_view phone);

}  // namespace qasirola::accounts
