/*
 * Turns one order record of the platform into a result marked applied or failed. The record's
 * action picks import or reversal, and what either throws becomes the result's message. The status
 * starts as failed and changes only once the chosen operation has returned, so a throw partway
 * leaves it failed.
 */
#include <exception>

#include "platform/online_order_fields.h"
#include "platform/online_orders.h"
#include "platform/remote_values.h"
#include "store/database.h"
#include "store/pos_error.h"

namespace qasirola::platform {

void to_json(nlohmann::json& out, const OnlineOrderResult& result) {
  out = {{"order_id", result.orderId}, {"cycle", result.cycle}, {"action", result.action}, {"status", result.status}};
  if (result.status == "failed") out["message"] = result.message;
}

std::optional<store::DomainContext> onlineOrdersContext(store::Database& db) {
  // rowid settles a tie between owners created at the same moment, so repeated calls pick the same
  // one.
  const auto owner = db.get("SELECT id FROM users WHERE role = 'owner' AND active = 1 ORDER BY created_at, rowid LIMIT 1");
  if (!owner) return std::nullopt;
  return store::DomainContext{db, {(*owner)["id"].get<std::string>(), "طلبات الموقع", "owner"}, std::nullopt, nullptr};
}

OnlineOrderResult processOnlineOrder(const store::DomainContext& ctx, const nlohmann::json& order) {
  OnlineOrderResult result;
  result.orderId = remoteIdOf(member(order, "order_id")).value_or(0);
  // A cycle that gives no number counts as 1, and so does 0.
  result.cycle = std::max<std::int64_t>(sequenceOf(member(order, "cycle")).value_or(1), 1);
  result.action = textOf(member(order, "action")).value_or("");
  result.status = "failed";
  try {
    if (ctx.actor.id.empty()) {
      result.message = "لا يوجد مالك في البرنامج.";
    } else if (result.action == "import") {
      importOnlineOrder(ctx, order);
      result.status = "applied";
    } else if (result.action == "reverse") {
      reverseOnlineOrder(ctx, order);
      result.status = "applied";
    } else {
      result.message = "عملية غير معروفة.";
    }
  } catch (const store::PosError& error) {
    // Only a PosError's own text reaches the result; anything else thrown gets one fixed message.
    result.message = error.what();
  } catch (...) {
    result.message = "خطأ غير متوقع في البرنامج.";
  }
  return result;
}

}  // namespace qasirola::platform
