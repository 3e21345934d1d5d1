#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "store/database.h"

namespace qasirola::platform {

// Readers of an order record of the platform, shared by the import and the reversal. Each refuses
// what it cannot read with the Arabic message the platform is told.

// `order_id`: a positive whole number.
std::int64_t orderNumberOf(const nlohmann::json& order);
// `cycle`: 1 when absent, at least 1.
std::int64_t cycleOf(const nlohmann::json& order);
// A text member trimmed and cut to `max` characters; none when absent, not text or empty.
std::optional<std::string> cutMember(const nlohmann::json& order, const char* key, std::size_t max);
// The `online_orders` row of this order number and cycle.
std::optional<store::Row> findOnlineOrder(store::Database& db, std::int64_t number, std::int64_t cycle);

}  // namespace qasirola::platform
