#include "platform/sync_client.h"

#include <chrono>

#include "store/clock.h"
#include "store/sync_state.h"

namespace qasirola::platform {

std::string SyncClient::token() {
  return onShop(shop_, [](store::Database& db) { return store::getSyncState(db, "token").value_or(""); });
}

std::optional<SyncPassCounts> SyncClient::syncOnce() {
  if (token().empty()) return std::nullopt;
  try {
    SyncPassCounts counts;
    counts.movements = pushMovements();
    counts.orders = pushOrders();
    counts.customers = pushCustomers();
    counts.products = pullCatalog();
    counts.feedChanges = pullFeed();
    for (const auto& result : pullOnlineOrders()) {
      if (result.status != "applied") {
        ++counts.onlineFailed;
      } else if (result.action == "import") {
        ++counts.onlineImported;
      } else if (result.action == "reverse") {
        ++counts.onlineReversed;
      }
    }
    const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    runRemote(nowMs);
    for (const auto& result : lastRemote_) ++(result.status == "applied" ? counts.remoteApplied : counts.remoteFailed);
    onShop(shop_, [](store::Database& db) {
      store::setSyncState(db, {{"last_sync_at", store::nowIso()}, {"last_error", std::nullopt}});
    });
    return counts;
  } catch (const std::exception& e) {
    const auto* http = dynamic_cast<const SyncHttpError*>(&e);
    store::SyncStateWrites writes;
    if (http && http->status() == 401) {
      // The platform no longer knows this till: forget the pairing. Unpairing clears `last_error`,
      // so the message is written after it, in the same transaction, for the settings screen to show.
      writes = {{"token", std::nullopt}, {"device_id", std::nullopt}, {"last_error", std::nullopt}};
    }
    writes.push_back({"last_error", std::string(e.what())});
    try {
      onShop(shop_, [&](store::Database& db) { store::setSyncState(db, writes); });
    } catch (const std::exception&) {
      // The shop closed meanwhile; the pass's own error is what the caller needs.
    }
    throw;
  }
}

}  // namespace qasirola::platform
