#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/context.h"
#include "store/database.h"

namespace qasirola::accounts {

// The 500 most recent ledger rows of a supplier, newest first.
std::vector<store::Row> supplierLedger(const store::DomainContext& ctx, std::string_view supplierId);

struct SupplierPaymentInput {
  std::string supplierId;
  nlohmann::json amount;  // whole centimes, strictly positive, at most the balance
  std::string method;     // "cash", "card" or "transfer"
  std::optional<std::string> note = std::nullopt;
  // The cash session the payment is taken from; a cash payment leaves that drawer only.
  std::optional<std::string> sessionId = std::nullopt;
};

// Requires `suppliers`. Writes a `payment` ledger row of minus the amount, lowers the balance by the
// same, takes a cash payment out of the session's drawer and journals supplier_payment, in one
// transaction. Needs no open session.
void recordSupplierPayment(const store::DomainContext& ctx, const SupplierPaymentInput& input);

// Cash handed to a supplier from the drawer of `sessionId`: an `out` move under "أداء مورد". It is
// written directly, without the cash-move checks or journal entry: the purchase or the payment that
// caused it is journalled instead.
void writeSupplierCashOut(const store::DomainContext& ctx, std::string_view sessionId, std::int64_t amount,
                          std::string_view reason);

}  // namespace qasirola::accounts
