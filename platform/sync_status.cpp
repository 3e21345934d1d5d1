/*
 * Gathers the state of the pairing and of unsent work into one JSON record. syncStatus reads the
 * wanted sync_state rows in one query and the counts in another, then valueOrNull picks each value
 * out of the rows. It only reads.
 */
#include "platform/sync_status.h"

#include "store/database.h"

namespace qasirola::platform {

namespace {

// Rows with a null value are left out by the query, so an unset key ends in the null below.
nlohmann::json valueOrNull(const std::vector<store::Row>& rows, std::string_view key) {
  for (const auto& row : rows) {
    if (row["key"].get_ref<const std::string&>() == key) return row["value"];
  }
  return nullptr;
}

}  // namespace

nlohmann::json syncStatus(store::Database& db) {
  const auto state = db.all(
      "SELECT key, value FROM sync_state WHERE value IS NOT NULL AND key IN "
      "('token', 'base_url', 'store_name', 'device_name', 'last_sync_at', 'last_error', 'online_orders_error')");
  // A SELECT of bare subqueries yields exactly one row, so the result can be dereferenced. The
  // pending figure adds outbox entries to stock movements.
  const store::Row counts = *db.get(
      "SELECT (SELECT count(*) FROM stock_movements WHERE sync_state = 'pending') "
      "     + (SELECT count(*) FROM outbox WHERE state = 'pending') AS pending, "
      "       (SELECT count(*) FROM stock_conflicts WHERE resolved_at IS NULL) AS conflicts");
  const nlohmann::json token = valueOrNull(state, "token");
  // Only whether a non-empty token exists is reported, not the token itself.
  return nlohmann::json{
      {"paired", token.is_string() && !token.get_ref<const std::string&>().empty()},
      {"baseUrl", valueOrNull(state, "base_url")},
      {"storeName", valueOrNull(state, "store_name")},
      {"deviceName", valueOrNull(state, "device_name")},
      {"lastSyncAt", valueOrNull(state, "last_sync_at")},
      {"lastError", valueOrNull(state, "last_error")},
      {"pendingMovements", store::integerOrZero(counts["pending"])},
      {"openConflicts", store::integerOrZero(counts["conflicts"])},
      {"onlineError", valueOrNull(state, "online_orders_error")},
  };
}

}  // namespace qasirola::platform
