#include <set>
#include <string>

#include "platform/remote_values.h"
#include "platform/stock_rebase.h"
#include "platform/sync_client.h"
#include "store/clock.h"
#include "store/database.h"

namespace qasirola::platform {
namespace {

using store::Params;

constexpr int MOVEMENTS_PER_REQUEST = 200;
constexpr int REQUESTS_PER_PASS = 50;

// The answers that close a movement for good; any other leaves it to be offered again.
bool acknowledges(const std::optional<std::string>& status) {
  return status == "applied" || status == "duplicate" || status == "unknown_item" || status == "not_tracked";
}

Json pendingBatch(store::Database& db) {
  Json movements = Json::array();
  for (auto& row : db.all(
           "SELECT m.id, CASE WHEN v.id IS NOT NULL THEN v.kind ELSE 'product' END AS item, "
           "CASE WHEN v.id IS NOT NULL THEN v.remote_id ELSE p.remote_id END AS remote_id, "
           "p.remote_id AS product_id, m.delta, m.kind, m.created_at "
           "FROM stock_movements m JOIN products p ON p.id = m.product_id "
           "LEFT JOIN variants v ON v.id = m.variant_id "
           "WHERE m.sync_state = 'pending' ORDER BY m.created_at, m.rowid LIMIT ?",
           Params::array({MOVEMENTS_PER_REQUEST}))) {
    movements.push_back(std::move(row));
  }
  return movements;
}

// Marks the acknowledged movements of this batch synced and takes the platform's quantities; returns
// how many were acknowledged.
int applyResults(store::Database& db, const std::set<std::string>& sent, const Json& results) {
  return db.tx([&] {
    int acknowledged = 0;
    const std::string now = store::nowIso();
    for (const auto& entry : results) {
      const auto id = textOf(member(entry, "id"));
      if (!id || !sent.contains(*id) || !acknowledges(textOf(member(entry, "status")))) continue;
      const auto& quantityValue = member(entry, "stock_quantity");
      const auto quantity = quantityOf(quantityValue);
      const auto reserved = reservedOf(member(entry, "reserved_stock"));
      // A quantity that cannot be read leaves the movement to be offered again.
      if ((!quantityValue.is_null() && !quantity) || !reserved) continue;
      const auto key = db.value("SELECT item_key FROM stock_movements WHERE id = ? AND sync_state = 'pending'",
                                Params::array({*id}));
      if (!key.is_string()) continue;
      db.run("UPDATE stock_movements SET sync_state = 'synced', synced_at = ? WHERE id = ?", Params::array({now, *id}));
      ++acknowledged;
      if (quantity) rebase(db, key.get<std::string>(), *quantity, *reserved, std::nullopt);
      if (member(entry, "oversold") == true) flagConflict(db, key.get<std::string>(), OVERSOLD_ON_PLATFORM);
    }
    return acknowledged;
  });
}

}  // namespace

int SyncClient::pushMovements() {
  const std::string bearer = token();
  int acknowledged = 0;
  for (int request = 0; request < REQUESTS_PER_PASS; ++request) {
    const Json movements = onShop(shop_, [](store::Database& db) { return pendingBatch(db); });
    if (movements.empty()) break;
    std::set<std::string> sent;
    for (const auto& m : movements) sent.insert(m["id"].get<std::string>());

    // A movement the platform applies must survive a crash of the till, or the platform would count a
    // sale the till lost: the vault holds it before it leaves.
    shop_.persist();
    const Json answer = transport_.request("POST", "/movements", Json{{"movements", movements}}, bearer);
    const auto results = listMember(answer, "results");
    if (!results || results->empty()) break;
    acknowledged += onShop(shop_, [&](store::Database& db) { return applyResults(db, sent, *results); });
  }
  return acknowledged;
}

}  // namespace qasirola::platform
