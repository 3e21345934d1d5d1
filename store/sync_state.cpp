/*
 * Keeps text values by key in the sync_state table, reading one key at a time and applying a list
 * of writes and deletions inside one db.tx.
 */
#include "store/sync_state.h"

#include "store/database.h"

namespace qasirola::store {

std::optional<std::string> getSyncState(Database& db, std::string_view key) {
  const Value v = db.value("SELECT value FROM sync_state WHERE key = ?", Value::array({key}));
  if (!v.is_string()) return std::nullopt;
  return v.get<std::string>();
}

void setSyncState(Database& db, const SyncStateWrites& writes) {
  db.tx([&] {
    for (const auto& [key, value] : writes) {
      // Entries run in list order, so a key listed twice ends as its last entry says.
      if (value) {
        db.run(
            "INSERT INTO sync_state (key, value) VALUES (?, ?) "
            "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
            Value::array({key, *value}));
      } else {
        db.run("DELETE FROM sync_state WHERE key = ?", Value::array({key}));
      }
    }
  });
}

}  // namespace qasirola::store
