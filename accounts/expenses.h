#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/context.h"
#include "store/database.h"

namespace qasirola::accounts {

struct ExpenseInput {
  std::string category;         // any text; stored trimmed
  nlohmann::json amount;        // whole centimes; positive, or negative for a correcting expense
  std::string method = "cash";  // "cash" (from the drawer), "card" or "transfer"
  std::optional<std::string> note = std::nullopt;
  std::optional<std::string> source = std::nullopt;      // "counter" when absent, "whatsapp" for remote commands
  std::optional<std::string> reversalOf = std::nullopt;  // makes this a correcting expense
};

// Requires `expenses`. A cash expense belongs to the open session and needs one; other methods
// carry no session. Journals expense with the input; returns the new expense's id.
std::string recordExpense(const store::DomainContext& ctx, const ExpenseInput& input);

// Expenses created in [from, to), newest first, each with the recorder's name as user_name.
std::vector<store::Row> listExpenses(const store::DomainContext& ctx, std::string_view from, std::string_view to);

}  // namespace qasirola::accounts
