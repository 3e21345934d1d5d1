#pragma once

#include <string>
#include <string_view>

namespace qasirola::accounts {

// Keeps digits and "+" only: "06 12-34 56 78" gives "0612345678". Empty means no phone.
std::string normalizePhone(std::string_view phone);

}  // namespace qasirola::accounts
