#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/context.h"
#include "store/database.h"

namespace qasirola::accounts {

struct SupplierQuery {
  std::string search{};          // part of the name or of the stored phone; Latin letters in any case
  std::string sort = "balance";  // "recent", "old", "name" or "balance", as for customers
};

// At most 500 active suppliers: id, name, phone, balance, note, created_at.
std::vector<store::Row> listSuppliers(const store::DomainContext& ctx, const SupplierQuery& query);

struct SupplierInput {
  std::optional<std::string> id = std::nullopt;  // absent: a new supplier
  std::string name;
  std::string phone{};
  std::optional<std::string> note = std::nullopt;
};

// Requires `suppliers`. Creates the supplier, or replaces name, phone and note of the one with this
// id (balance and creation time stay). No journal entry. Returns the id.
std::string saveSupplier(const store::DomainContext& ctx, const SupplierInput& input);

}  // namespace qasirola::accounts
