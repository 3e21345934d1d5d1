#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "selling/cart.h"
#include "store/context.h"
#include "store/database.h"

namespace qasirola::selling {

// A cart sent to the shop's online store instead of being sold at the counter.
struct DeliveryOrderRequest {
  std::string customerName;
  std::string customerPhone;
  std::optional<std::string> address = std::nullopt;
  std::optional<std::string> note = std::nullopt;
  std::optional<std::int64_t> cityId = std::nullopt;  // platform city number; 0 or below counts as none
  std::optional<std::string> cityName = std::nullopt;  // typed when the city is not in the list
  // Centimes; none lets the platform apply its city price. catalog::UNREADABLE_NUMBER is refused.
  std::optional<std::int64_t> deliveryPrice = std::nullopt;
  std::optional<std::int64_t> deliveryEstimate = std::nullopt;  // the listed city price, for the estimate only
  std::vector<CartLine> lines{};  // their discounts are ignored
};

// Requires `sell`. Checks the request, then queues it in the outbox (kind "order", state "pending")
// with its `platform_order` journal entry in one transaction. Moves no stock and no cash. Returns
// the outbox id.
std::string createDeliveryOrder(const store::DomainContext& ctx, const DeliveryOrderRequest& request);

// The queued delivery orders, newest first, with what the platform answered once sent.
// limit: default 200, kept within 1..1000.
std::vector<store::Row> listDeliveryOrders(store::Database& db, std::optional<std::int64_t> limit = std::nullopt);

// A refused ("failed") order goes back to "pending" with its error cleared; anything else is left.
void retryDeliveryOrder(store::Database& db, std::string_view id);

}  // namespace qasirola::selling
