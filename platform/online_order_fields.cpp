/*
 * Reads the identifying and text fields of a platform order and looks up its local row. Order
 * number and cycle together identify an order here, so both are refused when unreadable, while
 * optional text simply comes back as none.
 */
#include "platform/online_order_fields.h"

#include <algorithm>

#include "catalog/text_limits.h"
#include "platform/remote_values.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::platform {

namespace {
constexpr const char* BAD_NUMBER = "رقم الطلب غير صالح.";
}  // namespace

std::int64_t orderNumberOf(const nlohmann::json& order) {
  const auto number = remoteIdOf(member(order, "order_id"));
  if (!number) throw store::PosError(BAD_NUMBER);
  return *number;
}

std::int64_t cycleOf(const nlohmann::json& order) {
  const auto& value = member(order, "cycle");
  if (value.is_null()) return 1;
  const auto cycle = sequenceOf(value);
  if (!cycle) throw store::PosError(BAD_NUMBER);
  // A cycle read as 0 is raised to 1, the same value an absent one gets.
  return std::max<std::int64_t>(*cycle, 1);
}

std::optional<std::string> cutMember(const nlohmann::json& order, const char* key, std::size_t max) {
  const auto text = textOf(member(order, key));
  if (!text) return std::nullopt;
  // The second trim removes a space the cut may leave at the end: "abcd efg" cut to 5 is "abcd ",
  // stored as "abcd".
  const auto cut = store::trimText(catalog::cutText(store::trimText(*text), max));
  if (cut.empty()) return std::nullopt;
  return std::string(cut);
}

std::optional<store::Row> findOnlineOrder(store::Database& db, std::int64_t number, std::int64_t cycle) {
  // The left join returns the order even without a sale row; the sale totals are then null.
  return db.get(R"(SELECT o.id, o.sale_id, o.status, o.balance, o.settled_at, s.total AS sale_total,
                          s.refunded_total AS sale_refunded
                   FROM online_orders o LEFT JOIN sales s ON s.id = o.sale_id
                   WHERE o.remote_order_id = ? AND o.cycle = ?)",
                store::Params::array({number, cycle}));
}

}  // namespace qasirola::platform
