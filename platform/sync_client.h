#pragma once

#include <optional>
#include <string>

#include "platform/shop_access.h"
#include "platform/transport.h"

namespace qasirola::platform {

// What one pass handled, step by step.
struct SyncPassCounts {
  int movements = 0;
  int orders = 0;
  int customers = 0;
  int products = 0;
  int feedChanges = 0;
};

// One pass with the paired platform: push what happened at the counter, then pull what changed
// online. Built fresh for each pass; everything that must last is in `sync_state`. Blocking: runs
// on the pass's own thread, its database steps through `shop`.
class SyncClient {
 public:
  SyncClient(ShopAccess& shop, PlatformTransport& transport) : shop_(shop), transport_(transport) {}

  // Does nothing (nullopt) without a stored token. On failure stores the message as `last_error`,
  // unpairs on a 401 and rethrows.
  std::optional<SyncPassCounts> syncOnce();

  int pushMovements();
  int pushOrders();
  int pushCustomers();
  int pullCatalog();
  int pullFeed();

  // The stored token, or empty.
  std::string token();

 private:
  ShopAccess& shop_;
  PlatformTransport& transport_;
};

}  // namespace qasirola::platform
