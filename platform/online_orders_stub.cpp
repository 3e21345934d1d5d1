// TEMPORARY: stands in for the website orders' operations until they are merged; drop this file then.
#include "platform/online_orders.h"

namespace qasirola::platform {

void to_json(nlohmann::json& out, const OnlineOrderResult& result) {
  out = {{"order_id", result.orderId}, {"cycle", result.cycle}, {"action", result.action}, {"status", result.status}};
  if (result.status == "failed") out["message"] = result.message;
}

std::optional<store::DomainContext> onlineOrdersContext(store::Database& db) {
  const auto id = db.value("SELECT id FROM users WHERE role = 'owner' AND active = 1 ORDER BY created_at, rowid LIMIT 1");
  // Without a text id there is no acting owner, and the caller gets no context.
  if (!id.is_string()) return std::nullopt;
  return store::DomainContext{db, {id.get<std::string>(), "طلبات الموقع", "owner"}, std::nullopt, {}};
}

// Reports each order as failed with one fixed message and writes nothing. The order number and
// action are copied so that the answer still names its order; cycle keeps its default of 1.
OnlineOrderResult processOnlineOrder(const store::DomainContext&, const nlohmann::json& order) {
  OnlineOrderResult result;
  // value() throws on anything but an object, hence the test before it; a missing key gives null,
  // which is no number.
  if (order.is_object() && order.value("order_id", nlohmann::json()).is_number()) {
    result.orderId = order["order_id"].get<std::int64_t>();
  }
  if (order.is_object() && order.value("action", nlohmann::json()).is_string()) {
    result.action = order["action"].get<std::string>();
  }
  result.status = "failed";
  result.message = "غير متوفر بعد.";
  return result;
}

}  // namespace qasirola::platform
