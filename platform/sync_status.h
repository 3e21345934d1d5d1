#pragma once

#include <nlohmann/json.hpp>

namespace qasirola::store {
class Database;
}

namespace qasirola::platform {

// {paired, baseUrl, storeName, deviceName, lastSyncAt, lastError, pendingMovements, openConflicts,
// onlineError}; absent values are null.
nlohmann::json syncStatus(store::Database& db);

}  // namespace qasirola::platform
