#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/context.h"
#include "store/database.h"

namespace qasirola::selling {

struct SalesQuery {
  std::optional<std::string> sessionId = std::nullopt;
  std::optional<std::string> channel = std::nullopt;  // "shop" or "online"
  std::optional<std::string> from = std::nullopt;     // created_at ≥ from (ISO UTC)
  std::optional<std::string> to = std::nullopt;       // created_at < to
  std::optional<std::string> search = std::nullopt;   // number ("#" optional), website order number, customer
  std::optional<std::int64_t> limit = std::nullopt;   // default 200, kept within 1..1000
};

// Sales newest first, every column of `sales` plus the seller's name as user_name. Who holds
// `reports` sees every session; anybody else only the given session or else the open one (nothing
// when no session is open).
std::vector<store::Row> searchSales(const store::DomainContext& ctx, const SalesQuery& query);

// {sale, lines, payments, returns, online, returnNeedsApproval}, or nullopt when there is no such
// sale. returnNeedsApproval: the actor may not refund without a manager's PIN.
std::optional<nlohmann::json> saleDetail(const store::DomainContext& ctx, std::string_view saleId);

}  // namespace qasirola::selling
