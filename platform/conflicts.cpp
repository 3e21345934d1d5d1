/*
 * Lists the open stock alerts and closes them one at a time by stamping `resolved_at`, which is
 * also what removes them from the list.
 */
#include "platform/conflicts.h"

#include "store/clock.h"
#include "store/database.h"
#include "store/pos_error.h"

namespace qasirola::platform {

using store::Params;

nlohmann::json listConflicts(store::Database& db) {
  nlohmann::json list = nlohmann::json::array();
  // The left join keeps an alert whose product row is missing, with a null name; rowid settles the
  // order of alerts detected at the same time.
  for (auto& row : db.all(
           "SELECT c.id, c.item_key, c.product_id, c.detected_at, c.local_qty, c.platform_available, c.note, "
           "c.resolved_at, p.name AS product_name "
           "FROM stock_conflicts c LEFT JOIN products p ON p.id = c.product_id "
           "WHERE c.resolved_at IS NULL ORDER BY c.detected_at DESC, c.rowid DESC")) {
    list.push_back(std::move(row));
  }
  return list;
}

void resolveConflict(store::Database& db, std::string_view conflictId) {
  db.tx([&] {
    const auto found = db.get("SELECT resolved_at FROM stock_conflicts WHERE id = ?", Params::array({conflictId}));
    if (!found) throw store::PosError("التنبيه غير موجود.");
    // Resolving twice is harmless: the first time stays.
    if (!(*found)["resolved_at"].is_null()) return;
    db.run("UPDATE stock_conflicts SET resolved_at = ? WHERE id = ?", Params::array({store::nowIso(), conflictId}));
  });
}

}  // namespace qasirola::platform
