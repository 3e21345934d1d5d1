#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/online_orders.h"
#include "platform/remote_values.h"
#include "platform/sync_client.h"
#include "store/database.h"
#include "store/settings.h"
#include "store/sync_state.h"

namespace qasirola::platform {
namespace {

constexpr const char* NO_OWNER = "لا يوجد مالك في البرنامج.";

// The integer part of a number of the platform's record; none for anything else.
std::optional<std::int64_t> wholePart(const Json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (!value.is_number()) return std::nullopt;
  const double number = std::trunc(value.get<double>());
  if (!std::isfinite(number) || std::fabs(number) > 9e15) return std::nullopt;
  return static_cast<std::int64_t>(number);
}

// The result of an order that could not even be tried.
OnlineOrderResult refused(const Json& order, const std::string& message) {
  OnlineOrderResult result;
  result.orderId = wholePart(member(order, "order_id")).value_or(0);
  result.cycle = std::max<std::int64_t>(1, wholePart(member(order, "cycle")).value_or(1));
  result.action = textOf(member(order, "action")).value_or("");
  result.status = "failed";
  result.message = message;
  return result;
}

void storeOnlineError(store::Database& db, std::optional<std::string> message) {
  store::setSyncState(db, {{"online_orders_error", std::move(message)}});
}

}  // namespace

std::vector<OnlineOrderResult> SyncClient::pullOnlineOrders() {
  lastOnline_.clear();
  const bool enabled =
      onShop(shop_, [](store::Database& db) { return store::getSetting(db, "online_orders") != "0"; });
  if (!enabled) return {};
  try {
    const Json answer = transport_.request("GET", "/online-orders", std::nullopt, token());
    const auto orders = listMember(answer, "orders");
    if (!orders) throw std::runtime_error("جواب المنصة عن طلبات الموقع غير مفهوم.");
    // One order at a time on the shop's thread, each in its own transaction, so the till keeps
    // answering between them.
    for (const auto& order : *orders) {
      lastOnline_.push_back(onShop(shop_, [&](store::Database& db) {
        const auto ctx = onlineOrdersContext(db);
        return ctx ? processOnline_(*ctx, order) : refused(order, NO_OWNER);
      }));
    }
    if (!lastOnline_.empty()) {
      // The platform may forget an order once it hears back: its sale must be in the vault first.
      shop_.persist();
      transport_.request("POST", "/online-orders/ack", Json{{"results", lastOnline_}}, token());
    }
    std::optional<std::string> firstFailure;
    for (const auto& result : lastOnline_) {
      if (result.status != "applied") {
        firstFailure = result.message;
        break;
      }
    }
    onShop(shop_, [&](store::Database& db) { storeOnlineError(db, firstFailure); });
  } catch (const SyncHttpError& e) {
    if (e.status() == 401) throw;
    if (e.status() != 404 && e.status() != 405) {
      onShop(shop_, [&](store::Database& db) { storeOnlineError(db, e.what()); });
    }
  } catch (const std::exception& e) {
    onShop(shop_, [&](store::Database& db) { storeOnlineError(db, e.what()); });
  }
  return lastOnline_;
}

}  // namespace qasirola::platform
