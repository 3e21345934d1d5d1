#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/context.h"
#include "store/database.h"

namespace qasirola::accounts {

// The 500 most recent ledger rows of a customer, newest first.
std::vector<store::Row> customerLedger(const store::DomainContext& ctx, std::string_view customerId);

struct CustomerPaymentInput {
  std::string customerId;
  nlohmann::json amount;  // whole centimes, strictly positive, at most the balance
  std::string method;     // "cash", "card" or "transfer"
  std::optional<std::string> note = std::nullopt;
  // The cash session the payment is taken in; a cash payment counts in that drawer only.
  std::optional<std::string> sessionId = std::nullopt;
};

// Requires `customers`. Writes a `payment` ledger row of minus the amount, lowers the balance by
// the same and journals customer_payment, in one transaction. Needs no open session.
void recordCustomerPayment(const store::DomainContext& ctx, const CustomerPaymentInput& input);

}  // namespace qasirola::accounts
