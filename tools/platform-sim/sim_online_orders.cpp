// Website orders: the shop delivers, returns and delivers again; the till takes each report in and
// acknowledges it. A report stays on offer until the till says it was applied.
#include <ctime>
#include <stdexcept>

#include "sim_state.h"
#include "wire_money.h"

namespace qasirola::sim {

using nlohmann::json;

namespace {

// UTC, to the second. gmtime_r fills the local struct instead of the buffer gmtime shares between
// threads; the text takes 20 characters and a terminator, which fits the 32.
std::string nowIso() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// An id of 0 means no colour or size was chosen; the till gets null for it.
json idOrNull(std::int64_t id) { return id == 0 ? json() : json(id); }

}  // namespace

// Gaps are filled in on the by-value copy, and members change only after the last check, so an
// order refused at its third line leaves no trace. Stock levels are not touched here, nor when the
// order is reversed or delivered again.
std::int64_t SimState::deliverOnlineOrder(SimOnlineOrder order) {
  // Number 0 asks for one from the counter, so only a number the caller chose is checked for a
  // repeat.
  if (order.orderId != 0 && onlineOrders_.count(order.orderId) != 0) {
    throw std::invalid_argument("order " + std::to_string(order.orderId) + " was delivered already: redeliver it");
  }
  if (order.lines.empty()) throw std::invalid_argument("an order needs items");
  if (order.payment != "cod" && order.payment != "paid") throw std::invalid_argument("payment must be cod or paid");
  if (order.deliveryPrice < 0) throw std::invalid_argument("delivery_price must not be negative");
  std::int64_t goods = 0;
  for (auto& line : order.lines) {
    const auto product = products_.find(line.productId);
    if (product == products_.end()) throw std::invalid_argument("unknown product " + std::to_string(line.productId));
    if (line.quantity < 1) throw std::invalid_argument("quantity must be at least 1");
    // Price 10000 with a colour at +500 and no size gives a unit of 10500; two of them make a line
    // of 21000, and a delivery price of 3000 brings the order to 24000.
    std::int64_t unit = product->second.product.price;
    for (auto [id, kind] : {std::pair{line.colorId, ItemKind::color}, std::pair{line.sizeId, ItemKind::size}}) {
      if (id == 0) continue;
      // The search covers just this product's list of that kind, so a colour id passed as a size
      // is refused.
      const SimVariant* variant = findVariant(product->second.product, kind, id);
      if (!variant) throw std::invalid_argument("unknown " + itemKindName(kind) + " " + std::to_string(id));
      unit += variant->priceDelta;
    }
    // Amounts the caller gave are kept even when they differ from the catalogue. The line total
    // builds on whichever unit price stands: a given 9000 with quantity 2 makes 18000.
    if (!line.unitPrice) line.unitPrice = unit;
    if (!line.lineTotal) line.lineTotal = *line.unitPrice * line.quantity;
    goods += *line.lineTotal;
  }
  if (!order.totalPrice) order.totalPrice = goods + order.deliveryPrice;
  if (order.deliveredAt.empty()) order.deliveredAt = nowIso();
  // Taken after the checks, so a refused order does not use up a number.
  if (order.orderId == 0) order.orderId = nextOrderId_++;

  DeliveredOrder& delivered = onlineOrders_[order.orderId];
  // The order is moved away here; from this point its number and contents are read through the
  // stored entry.
  delivered = DeliveredOrder{std::move(order), 1, false};
  // The record holds the JSON as it is now. Later changes to the order do not reach it, so each
  // report keeps the cycle and delivery time it arose with.
  onlineRecords_.push_back({delivered.order.orderId, 1, "import", onlineOrderJson(delivered), {}, false});
  return delivered.order.orderId;
}

// The reversal carries the cycle of the delivery it undoes: import 1, reverse 1, import 2, reverse
// 2. Order number, cycle and action together are what an acknowledgement is matched on.
std::int64_t SimState::reverseOnlineOrder(std::int64_t orderId, const std::string& status) {
  const auto found = onlineOrders_.find(orderId);
  if (found == onlineOrders_.end()) throw std::invalid_argument("unknown order " + std::to_string(orderId));
  if (status != "returned" && status != "cancelled") throw std::invalid_argument("status must be returned or cancelled");
  DeliveredOrder& delivered = found->second;
  if (delivered.reversed) throw std::invalid_argument("order " + std::to_string(orderId) + " is reversed already");
  delivered.reversed = true;
  // Starts from the import record, so the till gets the full items and amounts again, then
  // overwrites the action and adds the status.
  json record = onlineOrderJson(delivered);
  record["action"] = "reverse";
  record["status"] = status;
  onlineRecords_.push_back({orderId, delivered.cycle, "reverse", std::move(record), {}, false});
  return delivered.cycle;
}

// Lines and prices stay as fixed at the first delivery, whatever the catalogue says by now; just
// the cycle and the delivery time change.
std::int64_t SimState::redeliverOnlineOrder(std::int64_t orderId, const std::string& deliveredAt) {
  const auto found = onlineOrders_.find(orderId);
  if (found == onlineOrders_.end()) throw std::invalid_argument("unknown order " + std::to_string(orderId));
  DeliveredOrder& delivered = found->second;
  if (!delivered.reversed) throw std::invalid_argument("only a returned or cancelled order is delivered again");
  delivered.reversed = false;
  // Raised before the record is built, since the JSON takes its cycle from the entry.
  ++delivered.cycle;
  delivered.order.deliveredAt = deliveredAt.empty() ? nowIso() : deliveredAt;
  onlineRecords_.push_back({orderId, delivered.cycle, "import", onlineOrderJson(delivered), {}, false});
  return delivered.cycle;
}

json SimState::onlineOrderJson(const DeliveredOrder& delivered) const {
  const SimOnlineOrder& order = delivered.order;
  json items = json::array();
  for (const auto& line : order.lines) {
    items.push_back({{"product_id", line.productId},
                     {"color_variant_id", idOrNull(line.colorId)},
                     {"size_variant_id", idOrNull(line.sizeId)},
                     {"quantity", line.quantity},
                     {"list_price", dirhams(line.unitPrice.value_or(0))},
                     {"line_total", dirhams(line.lineTotal.value_or(0))}});
  }
  return json{{"order_id", order.orderId},
              {"cycle", delivered.cycle},
              {"action", "import"},
              {"items", items},
              {"total_price", dirhams(order.totalPrice.value_or(0))},
              {"delivery_price", dirhams(order.deliveryPrice)},
              {"payment", order.payment},
              {"delivered_at", order.deliveredAt},
              {"customer_name", order.customerName},
              {"customer_phone", order.customerPhone},
              {"city", order.city},
              {"address", order.address}};
}

// Reading changes nothing, so repeated polls return the same records. They come in the order they
// arose, and a reversal is offered even while its import is still waiting.
Reply SimState::onlineOrders() const {
  json orders = json::array();
  for (const auto& entry : onlineRecords_) {
    if (!entry.applied) orders.push_back(entry.record);
  }
  return Reply{200, json{{"orders", orders}}};
}

Reply SimState::onlineOrdersAck(const json& body) {
  // A body that is not an object gets end() as well, so it falls into the same 422 as a missing
  // list.
  const auto list = body.is_object() ? body.find("results") : body.end();
  if (list == body.end() || !list->is_array()) return errorReply(422, "قائمة النتائج مفقودة.");
  // The whole list is checked before anything is recorded: one bad result refuses the request and
  // leaves the earlier ones unrecorded too.
  for (const auto& result : *list) {
    const bool valid = result.is_object() && wholeOf(result.value("order_id", json())) &&
                       (!result.contains("cycle") || wholeOf(result["cycle"])) &&
                       result.value("action", json()).is_string() && result.value("status", json()).is_string();
    if (!valid) return errorReply(422, "نتيجة غير صالحة.");
  }
  int recorded = 0;
  for (const auto& result : *list) {
    const std::int64_t orderId = result["order_id"].get<std::int64_t>();
    // A result without a cycle speaks of the first delivery.
    const std::int64_t cycle = result.contains("cycle") ? result["cycle"].get<std::int64_t>() : 1;
    const std::string action = result["action"].get<std::string>();
    for (auto& entry : onlineRecords_) {
      if (entry.orderId != orderId || entry.cycle != cycle || entry.action != action) continue;
      // Kept for every matching answer, including repeats after the record was applied. A result
      // that matches no record is skipped without an error and shows only as a lower count in the
      // reply.
      entry.acks.push_back(result);
      // Any other status is noted but leaves the record on offer. The flag is never cleared here,
      // so a later answer cannot bring the record back.
      if (result["status"] == "applied") entry.applied = true;
      ++recorded;
      break;
    }
  }
  return Reply{200, json{{"ok", true}, {"recorded", recorded}}};
}

json SimState::onlineOrdersSnapshot() const {
  json orders = json::array();
  for (const auto& entry : onlineRecords_) {
    orders.push_back({{"order_id", entry.orderId},
                      {"cycle", entry.cycle},
                      {"action", entry.action},
                      {"applied", entry.applied},
                      {"acks", entry.acks},
                      {"record", entry.record}});
  }
  return json{{"orders", orders}};
}

}  // namespace qasirola::sim
