#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "selling/cart.h"
#include "store/context.h"

namespace qasirola::selling {

struct PaymentInput {
  std::string method;  // "cash", "card", "transfer" or "credit"
  double amount = 0;   // whole centimes ≥ 0; for cash what was handed over, change included
};

struct SaleRequest {
  std::vector<CartLine> lines{};
  std::optional<CartDiscount> cartDiscount = std::nullopt;
  std::vector<PaymentInput> payments{};
  std::optional<std::string> customerId = std::nullopt;
  // A customer who is not in the list, as typed; ignored when customerId is given. The name is
  // trimmed and cut to 60 characters, the phone kept only when it reads as one.
  std::optional<std::string> customerName = std::nullopt;
  std::optional<std::string> customerPhone = std::nullopt;
  std::optional<std::string> note = std::nullopt;
};

struct PostedSale {
  std::string id;
  std::int64_t number = 0;
  std::int64_t total = 0;
  std::int64_t change = 0;  // cash to hand back
  std::int64_t credit = 0;
  std::int64_t discount = 0;  // what an approval of the discount is recorded with
};

// Requires `sell` and an open cash session. Prices the cart, checks the discount rights and the
// cashier's limit, the payments and the customer's credit, then writes the sale, its lines, stock
// movements, payments, the customer's credit and the `sale` journal entry in one transaction.
PostedSale postSale(const store::DomainContext& ctx, const SaleRequest& request);

}  // namespace qasirola::selling
