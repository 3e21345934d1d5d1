#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qasirola::store {

class Database;

// Keys to write into `sync_state`; a key paired with nullopt is deleted.
using SyncStateWrites = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The stored value of a key of the platform link's state, or nullopt when there is no row or its
// value is NULL.
std::optional<std::string> getSyncState(Database& db, std::string_view key);
// Writes (or deletes) every key in one transaction.
void setSyncState(Database& db, const SyncStateWrites& writes);

}  // namespace qasirola::store
