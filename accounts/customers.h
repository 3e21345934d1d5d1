#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/context.h"
#include "store/database.h"

namespace qasirola::accounts {

struct CustomerQuery {
  std::string search{};  // part of the name or of the stored phone; Latin letters in any case
  bool debtorsOnly = false;
  std::string sort = "balance";  // "recent", "old", "name" or "balance"
};

// At most 500 active customers.
std::vector<store::Row> listCustomers(const store::DomainContext& ctx, const CustomerQuery& query);

struct CustomerInput {
  std::optional<std::string> id = std::nullopt;  // absent: a new customer
  std::string name;
  std::string phone{};
  std::int64_t creditLimit = 0;  // 0: no limit; a negative limit is stored as 0
  std::optional<std::string> note = std::nullopt;
};

// Requires `customers`. Creates the customer, or replaces name, phone, limit and note of the one
// with this id (balance and creation time stay). No journal entry. Returns the id.
std::string saveCustomer(const store::DomainContext& ctx, const CustomerInput& input);

// The name typed at the counter for a customer not in the list: trimmed and cut to 60 characters;
// empty means no name.
std::string walkInName(std::string_view name);

std::optional<store::Row> getCustomer(const store::DomainContext& ctx, std::string_view id);

}  // namespace qasirola::accounts
