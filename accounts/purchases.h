#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/context.h"
#include "store/database.h"

namespace qasirola::accounts {

struct PurchaseLineInput {
  std::string productId;
  std::optional<std::string> variantId = std::nullopt;  // none: counted on the product only
  nlohmann::json qty;       // whole units, strictly positive
  nlohmann::json unitCost;  // whole centimes, 0 or more
};

struct PurchaseInput {
  std::optional<std::string> supplierId = std::nullopt;  // required when less than the total is paid
  nlohmann::json paid = nullptr;  // whole centimes from 0 to the total; null: the whole total
  std::string method = "cash";    // "cash", "card" or "transfer"
  std::optional<std::string> reference = std::nullopt;  // the supplier's own invoice number
  std::optional<std::string> note = std::nullopt;
  // The open cash session, which a cash payment leaves; none writes no cash move.
  std::optional<std::string> sessionId = std::nullopt;
  std::vector<PurchaseLineInput> lines{};
};

// Requires `purchases`. Raises the stock of every line, averages each product's cost over its own
// quantity, writes what is still owed to the supplier's ledger, takes a cash payment out of the
// session's drawer and journals `purchase`, all in one transaction. Returns the purchase id.
std::string postPurchase(const store::DomainContext& ctx, const PurchaseInput& input);

// The supplier's 100 most recent purchases: id, number, created_at, total, paid.
std::vector<store::Row> supplierPurchases(const store::DomainContext& ctx, std::string_view supplierId);

}  // namespace qasirola::accounts
