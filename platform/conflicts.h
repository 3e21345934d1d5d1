#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace qasirola::store {
class Database;
}

namespace qasirola::platform {

// Open overselling alerts with `product_name`, newest first.
nlohmann::json listConflicts(store::Database& db);
// Marks the alert handled; no quantity changes.
void resolveConflict(store::Database& db, std::string_view conflictId);

}  // namespace qasirola::platform
