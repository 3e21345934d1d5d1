#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/context.h"
#include "store/database.h"

namespace qasirola::accounts {

// An account that carries a balance explained by its ledger: both ledgers have the same columns.
struct LedgerTables {
  std::string_view ledger;         // the ledger table
  std::string_view accountColumn;  // its column naming the account
  std::string_view accounts;       // the table holding the balance
};

inline constexpr LedgerTables CUSTOMER_LEDGER{"customer_ledger", "customer_id", "customers"};
inline constexpr LedgerTables SUPPLIER_LEDGER{"supplier_ledger", "supplier_id", "suppliers"};

// The 500 most recent ledger rows of an account, newest first.
std::vector<store::Row> ledgerRows(const store::DomainContext& ctx, const LedgerTables& tables,
                                   std::string_view accountId);

struct LedgerEntry {
  std::string accountId;
  std::string kind;
  std::int64_t amount = 0;  // positive raises the balance owed
  std::optional<std::string> method = std::nullopt;
  std::optional<std::string> refId = std::nullopt;
  std::optional<std::string> note = std::nullopt;
  std::optional<std::string> sessionId = std::nullopt;
};

// Writes a ledger row and moves the account's balance by the same amount, so the two never
// disagree. Runs inside the caller's transaction. Returns the row id.
std::string writeLedgerRow(const store::DomainContext& ctx, const LedgerTables& tables, const LedgerEntry& entry);

// Methods of a payment made outside a sale: towards a customer's debt, to a supplier, on a purchase.
bool isDirectPaymentMethod(std::string_view method);

}  // namespace qasirola::accounts
