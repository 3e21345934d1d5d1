#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/context.h"
#include "store/database.h"

namespace qasirola::platform {

// What the till did with one order record of the platform; sent back in the acknowledgement.
struct OnlineOrderResult {
  std::int64_t orderId = 0;
  std::int64_t cycle = 1;
  std::string action;       // as received: "import", "reverse" or anything else
  std::string status;       // "applied" or "failed"
  std::string message;      // for "failed"
};

void to_json(nlohmann::json& out, const OnlineOrderResult& result);

// The acting user of imports and reversals: the oldest active owner, named "طلبات الموقع".
// None when the shop has no active owner.
std::optional<store::DomainContext> onlineOrdersContext(store::Database& db);

// One order record of `GET /online-orders`: import, reverse, or fail with an Arabic message.
// Never throws; a failed order writes nothing.
OnlineOrderResult processOnlineOrder(const store::DomainContext& ctx, const nlohmann::json& order);

// Both idempotent by (order number, cycle); throw PosError with the Arabic message on refusal.
void importOnlineOrder(const store::DomainContext& ctx, const nlohmann::json& order);
void reverseOnlineOrder(const store::DomainContext& ctx, const nlohmann::json& order);

struct SettlementRequest {
  std::vector<std::string> ids{};               // online_orders ids; duplicates ignored
  std::string method{};                         // "cash" or "transfer"
  std::optional<std::int64_t> received = std::nullopt;  // centimes, only for a positive sum
  std::optional<std::string> note = std::nullopt;
};

struct SettlementResult {
  std::string batchId;
  std::int64_t balance = 0;   // the due sum that was cleared
  std::int64_t received = 0;
  std::int64_t fee = 0;       // recorded as a "نقل" expense when above 0
  int count = 0;
};

void to_json(nlohmann::json& out, const SettlementResult& result);

// Requires `cash_moves` (and `expenses` when a fee is recorded).
SettlementResult settleOnlineOrders(const store::DomainContext& ctx, const SettlementRequest& request);

// What a settlement of these orders would record, without writing: for the screen's figures and
// its dialog. Same checks as `settleOnlineOrders` except the cash session, which it reports.
struct SettlementPreview {
  int count = 0;
  std::int64_t due = 0;        // sum of the balances; negative: to pay back
  std::int64_t received = 0;   // the given amount, else due
  std::int64_t fee = 0;        // due − received when due is above 0
  bool sessionOpen = false;    // a cash settlement needs an open cash session
};

void to_json(nlohmann::json& out, const SettlementPreview& preview);

SettlementPreview previewOnlineSettlement(const store::DomainContext& ctx, const SettlementRequest& request);

struct OnlineOrderFilter {
  std::optional<std::string> from = std::nullopt;   // on delivered_at
  std::optional<std::string> to = std::nullopt;
  std::string state = "due";                         // "due", "payback", "settled", "reversed", "all"
  std::optional<std::string> search = std::nullopt;
  std::optional<std::int64_t> limit = std::nullopt;  // default 300, kept within 1..2000
};

// Requires `cash_moves`. The `online_orders` rows with `sale_number` and `items` (pieces), newest
// delivery first.
std::vector<store::Row> listOnlineOrders(const store::DomainContext& ctx, const OnlineOrderFilter& filter);

struct OnlineBalances {
  std::int64_t receivable = 0;
  int receivableCount = 0;
  std::int64_t payback = 0;  // as a positive number
  int paybackCount = 0;
  std::optional<std::string> oldestDue = std::nullopt;
};

void to_json(nlohmann::json& out, const OnlineBalances& balances);

OnlineBalances onlineBalances(store::Database& db);

}  // namespace qasirola::platform
