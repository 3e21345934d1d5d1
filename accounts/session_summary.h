#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "store/context.h"

namespace qasirola::accounts {

// Sale payments of a session per method; 0 where the method was not used.
struct MethodTotals {
  std::int64_t cash = 0;  // cash kept: tendered minus change
  std::int64_t card = 0;
  std::int64_t transfer = 0;
  std::int64_t credit = 0;
};

// What a session took in and paid out, and the cash that should be in the drawer. Stored as the
// closing report when the session closes; while it is open, closedAt, countedCash and difference
// are empty.
struct SessionSummary {
  std::string sessionId;
  std::int64_t number = 0;
  std::string openedAt;
  std::optional<std::string> closedAt;
  std::int64_t openingCash = 0;
  std::int64_t salesCount = 0;
  std::int64_t grossSales = 0;
  std::int64_t discounts = 0;
  MethodTotals byMethod;
  std::int64_t returnsCount = 0;
  std::int64_t refunds = 0;
  std::int64_t cashRefunds = 0;
  std::int64_t customerPaymentsCash = 0;
  std::int64_t onlineCash = 0;  // delivery-company settlements in cash; negative for a payback
  std::int64_t cashIn = 0;
  std::int64_t cashOut = 0;
  std::int64_t cashExpenses = 0;  // corrections included, with their negative amounts
  std::int64_t expectedCash = 0;
  std::optional<std::int64_t> countedCash;
  std::optional<std::int64_t> difference;  // counted minus expected
};

// The record with the field names of the stored report; empty fields are null.
nlohmann::json toJson(const SessionSummary& summary);

// The summary of any session, open or closed; PosError "الصندوق غير موجود." for an unknown id.
SessionSummary sessionSummary(const store::DomainContext& ctx, std::string_view sessionId);

}  // namespace qasirola::accounts
