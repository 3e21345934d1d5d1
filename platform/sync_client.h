#pragma once

#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/online_orders.h"
#include "platform/remote_commands.h"
#include "platform/shop_access.h"
#include "platform/transport.h"
#include "store/context.h"

namespace qasirola::platform {

// What one pass handled, step by step.
struct SyncPassCounts {
  int movements = 0;
  int orders = 0;
  int customers = 0;
  int products = 0;
  int feedChanges = 0;
  // Website orders: applied imports, applied reversals, and the ones that failed.
  int onlineImported = 0;
  int onlineReversed = 0;
  int onlineFailed = 0;
  // Commands of the messaging accountant: applied, and answered as failed.
  int remoteApplied = 0;
  int remoteFailed = 0;
};

// Takes in one website order under the acting user of the website orders.
using OnlineOrderProcessor = std::function<OnlineOrderResult(const store::DomainContext&, const Json& order)>;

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
  // Absorbs its own failures into `online_orders_error`, except a 401, which it passes on.
  std::vector<OnlineOrderResult> pullOnlineOrders();

  // Commands of the messaging accountant, when the platform has switched it on; `nowMs` is the epoch
  // time in milliseconds. Returns the number of commands received. Absorbs its own failures
  // (returning 0), except a 401, which it passes on.
  int runRemote(std::int64_t nowMs);
  // Posts the messaging catalogue when the platform knows none (`knownHash` absent) or, at most every
  // ten minutes, when it changed.
  void pushCatalog(const std::optional<std::string>& knownHash, std::int64_t nowMs);

  // What the last `runRemote` did with each command.
  const std::vector<RemoteCommandResult>& lastRemote() const { return lastRemote_; }

  // What the last `pullOnlineOrders` did with each order.
  const std::vector<OnlineOrderResult>& lastOnline() const { return lastOnline_; }
  // Tests put their own in place of the real import.
  void useOnlineOrderProcessor(OnlineOrderProcessor processor) { processOnline_ = std::move(processor); }

  // The stored token, or empty.
  std::string token();

 private:
  ShopAccess& shop_;
  PlatformTransport& transport_;
  OnlineOrderProcessor processOnline_ = processOnlineOrder;
  std::vector<OnlineOrderResult> lastOnline_;
  std::vector<RemoteCommandResult> lastRemote_;
};

}  // namespace qasirola::platform
