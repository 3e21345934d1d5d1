#pragma once

#include <nlohmann/json.hpp>

namespace qasirola::store {
class Database;
}

namespace qasirola::platform {

// Takes one product of the platform's catalogue into the shop: its category by name, the product
// itself (linked by its platform id), its stock item and its colours and sizes. An entry that cannot
// be read as a whole (no id or name, a number out of range, a list that is not one) is left out and
// nothing of it is stored; returns whether it was taken. Run inside the caller's transaction.
bool upsertProduct(store::Database& db, const nlohmann::json& product);

}  // namespace qasirola::platform
