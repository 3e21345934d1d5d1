#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "store/context.h"

namespace qasirola::accounts {

// Cash put into ("in") or taken out of ("out") the drawer of the open session.
struct CashMoveInput {
  std::string kind;
  nlohmann::json amount;  // whole centimes, strictly positive; checked by the operation
  std::string reason;
  std::optional<std::string> category = std::nullopt;  // filed under "أخرى" when not one of the kind's list
  std::optional<std::string> source = std::nullopt;    // "counter" when absent, "whatsapp" for remote commands
  std::optional<std::string> reversalOf = std::nullopt;
};

// Requires `cash_moves` and an open session. Journals cash_move with the input and the category
// actually stored; returns the new move's id.
std::string recordCashMove(const store::DomainContext& ctx, const CashMoveInput& input);

}  // namespace qasirola::accounts
