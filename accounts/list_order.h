#pragma once

#include <string_view>

namespace qasirola::accounts {

// The ORDER BY clause of the customer and supplier lists for a sort key: "recent" (newest first),
// "old" (oldest first), "name", and any other key by balance, most owed first. Creation times tie
// on insertion order. Always one of these fixed texts, never the key itself.
std::string_view partyListOrder(std::string_view sort);

}  // namespace qasirola::accounts
