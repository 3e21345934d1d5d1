/*
 * Reads queued delivery orders back out of the outbox table and returns refused ones to the queue.
 * The payload and result columns hold JSON text, parsed leniently: each field taken from them
 * passes through a helper that falls back to null or a number, so a row with damaged JSON still
 * shows up in the list instead of failing it. Both functions name the kind 'order' in their SQL,
 * so outbox rows of another kind are neither listed nor changed.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "selling/delivery_orders.h"

namespace qasirola::selling {
namespace {

using store::Params;

constexpr std::int64_t DEFAULT_LIMIT = 200;
constexpr std::int64_t MAX_LIMIT = 1000;

// The stored JSON as an object; anything else (missing, damaged, not an object) as an empty one.
nlohmann::json objectOf(const nlohmann::json& column) {
  if (!column.is_string()) return nlohmann::json::object();
  // The false turns parse exceptions off: damaged text yields a discarded value, which is not an
  // object and so becomes {} below.
  auto parsed = nlohmann::json::parse(column.get_ref<const std::string&>(), nullptr, false);
  return parsed.is_object() ? parsed : nlohmann::json::object();
}

nlohmann::json field(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? nlohmann::json(nullptr) : *found;
}

nlohmann::json textOrNull(const nlohmann::json& value) { return value.is_string() ? value : nlohmann::json(nullptr); }

std::int64_t wholeOr(const nlohmann::json& value, std::int64_t fallback) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  // The bound keeps llround within 64 bits and lies just under 2^53, up to which a double holds
  // whole numbers exactly. 12.5 gives 13; 1e300 gives the fallback.
  if (value.is_number_float() && std::isfinite(value.get<double>()) && std::abs(value.get<double>()) < 9e15) {
    return std::llround(value.get<double>());
  }
  return fallback;
}

// The platform's total in decimal dirhams (a number, or a number written as text), in centimes.
nlohmann::json centimesOf(const nlohmann::json& dirhams) {
  double value = NAN;
  if (dirhams.is_number()) {
    value = dirhams.get<double>();
  } else if (dirhams.is_string()) {
    const auto& text = dirhams.get_ref<const std::string&>();
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so the text counts only when that is the
    // terminator: "120.50" gives 120.5, "120 DH" gives NAN. Empty text also ends at its
    // terminator, hence its own test.
    if (text.empty() || *end != '\0') value = NAN;
  }
  // A value that was neither number nor text is still NAN here and gives null. The bound leaves
  // room for the product with 100: 120.5 becomes 12050.
  if (!std::isfinite(value) || std::abs(value) > 9e13) return nullptr;
  return std::llround(value * 100);
}

nlohmann::json orderNumber(const nlohmann::json& value) {
  return value.is_number() || value.is_string() ? value : nlohmann::json(nullptr);
}

}  // namespace

std::vector<store::Row> listDeliveryOrders(store::Database& db, std::optional<std::int64_t> limit) {
  // SQLite takes a negative LIMIT as no limit, so the lower bound matters as much as the upper
  // one. The rowid settles the order of rows created at the same moment.
  const auto rows = db.all(R"(SELECT id, created_at, state, attempts, last_error, payload, result FROM outbox
                              WHERE kind = 'order' ORDER BY created_at DESC, rowid DESC LIMIT ?)",
                           Params::array({std::clamp<std::int64_t>(limit.value_or(DEFAULT_LIMIT), 1, MAX_LIMIT)}));
  std::vector<store::Row> orders;
  orders.reserve(rows.size());
  for (const auto& row : rows) {
    const auto payload = objectOf(row["payload"]);
    const auto result = objectOf(row["result"]);
    const auto items = field(payload, "items");
    // Without a usable item_count the number of item entries stands in, which counts lines and not
    // units: one line of 3 units then shows 1.
    orders.push_back({{"id", row["id"]},
                      {"created_at", row["created_at"]},
                      {"state", row["state"]},
                      {"attempts", row["attempts"]},
                      {"last_error", row["last_error"]},
                      {"customer_name", textOrNull(field(payload, "customer_name"))},
                      {"customer_phone", textOrNull(field(payload, "customer_phone"))},
                      {"items", wholeOr(field(payload, "item_count"), items.is_array() ? static_cast<std::int64_t>(items.size()) : 0)},
                      {"estimate", wholeOr(field(payload, "estimate"), 0)},
                      {"remote_order_id", orderNumber(field(result, "order_id"))},
                      {"remote_total", centimesOf(field(result, "total_price"))}});
  }
  return orders;
}

void retryDeliveryOrder(store::Database& db, std::string_view id) {
  // The state test makes a repeated call harmless to an order already pending or sent; attempts
  // keeps its count.
  db.run("UPDATE outbox SET state = 'pending', last_error = NULL WHERE id = ? AND kind = 'order' AND state = 'failed'",
         Params::array({id}));
}

}  // namespace qasirola::selling
