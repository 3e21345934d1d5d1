#include <string>

#include "platform/remote_values.h"
#include "platform/sync_client.h"
#include "store/database.h"
#include "store/settings.h"
#include "store/sync_state.h"

namespace qasirola::platform {
namespace {

using store::Params;

constexpr int CUSTOMERS_PER_PASS = 100;

struct CustomerBatch {
  Json customers = Json::array();
  std::int64_t lastNumber = 0;
};

// Counter sales with a phone number after the last one sent; only the contact, the time and the
// total leave the till.
CustomerBatch unsentCustomers(store::Database& db) {
  CustomerBatch batch;
  if (store::getSetting(db, "share_customers") == "0") return batch;
  const std::int64_t cursor = storedNumber(store::getSyncState(db, "customer_cursor"));
  for (const auto& row : db.all("SELECT number, created_at, customer_name, customer_phone, total FROM sales "
                                "WHERE number > ? AND channel = 'shop' AND trim(COALESCE(customer_phone, '')) <> '' "
                                "AND status <> 'refunded' ORDER BY number LIMIT ?",
                                Params::array({cursor, CUSTOMERS_PER_PASS}))) {
    batch.customers.push_back({{"ref", row["number"]},
                               {"phone", row["customer_phone"]},
                               {"name", row["customer_name"]},
                               {"at", row["created_at"]},
                               {"total", row["total"]}});
    batch.lastNumber = row["number"].get<std::int64_t>();
  }
  return batch;
}

}  // namespace

int SyncClient::pushCustomers() {
  const auto batch = onShop(shop_, [](store::Database& db) { return unsentCustomers(db); });
  if (batch.customers.empty()) return 0;
  try {
    transport_.request("POST", "/customers", Json{{"customers", batch.customers}}, token());
  } catch (const SyncHttpError& e) {
    // A platform that does not take contacts answers so; they are offered again later.
    if (e.status() == 404 || e.status() == 405) return 0;
    throw;
  }
  onShop(shop_, [&](store::Database& db) {
    store::setSyncState(db, {{"customer_cursor", std::to_string(batch.lastNumber)}});
  });
  return static_cast<int>(batch.customers.size());
}

}  // namespace qasirola::platform
