#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "accounts/cash_categories.h"
#include "accounts/cash_corrections.h"
#include "accounts/cash_moves.h"
#include "accounts/expenses.h"
#include "accounts/session_view.h"
#include "accounts/sessions.h"
#include "accounts/values.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/guarded.h"
#include "app/session.h"

namespace qasirola::app {
namespace {

// The value as sent, null when absent: amounts are judged by the operation, which refuses a bad
// one with the user's own message.
nlohmann::json rawArg(const Json& args, std::string_view key) {
  const auto it = args.find(key);
  return it == args.end() ? nlohmann::json() : nlohmann::json(*it);
}

std::optional<std::int64_t> optionalInteger(const Json& args, std::string_view key) {
  const auto value = rawArg(args, key);
  if (value.is_null()) return std::nullopt;
  const auto number = accounts::wholeCentimes(value);
  if (!number) throw std::invalid_argument("argument " + std::string(key) + " must be a whole number");
  return number;
}

Json rowOrNull(const std::optional<store::Row>& row) { return row ? Json(*row) : Json(nullptr); }

Json rows(const std::vector<store::Row>& list) {
  Json result = Json::array();
  for (const auto& row : list) result.push_back(Json(row));
  return result;
}

Json texts(std::span<const std::string_view> list) {
  Json result = Json::array();
  for (const auto text : list) result.push_back(text);
  return result;
}

}  // namespace

// The figures of the drawer (expected cash, per-method totals, difference, past sessions) go only
// to a signed-in user with `reports`; a cashier counts blind and gets the blind view of the open
// session and of his own closing.
void addCashCommands(CommandRegistry& registry, Session& session) {
  registry.addSync("currentSession",
                   [&session](const Json&) { return rowOrNull(accounts::currentSession(session.requireContext())); });

  registry.addSync("openSession", [&session](const Json& args) {
    return Json(accounts::openSession(session.requireContext(), rawArg(args, "openingCash")));
  });

  registry.addSync("sessionSummary", [&session](const Json& args) {
    const auto view = accounts::viewSessionSummary(session.requireContext(), optionalText(args, "sessionId"));
    return view ? Json(*view) : Json(nullptr);
  });

  registry.addSync("closeSession", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    const auto report = accounts::closeSession(ctx, rawArg(args, "countedCash"), optionalText(args, "note"));
    return Json(accounts::summaryForViewer(ctx.actor, report));
  });

  registry.addSync("listSessions", [&session](const Json& args) {
    session.requireActorPermission("reports");
    return rows(accounts::listSessions(session.requireContext(), optionalInteger(args, "limit")));
  });

  // Corrections and remote entries are made in the core only: the screens send neither
  // `reversalOf` nor `source`.
  addGuarded(registry, session, "recordCashMove", "cash_moves", [](const store::DomainContext& ctx, const Json& args) {
    return Json(accounts::recordCashMove(ctx, {.kind = argText(args, "kind"),
                                               .amount = rawArg(args, "amount"),
                                               .reason = argText(args, "reason"),
                                               .category = optionalText(args, "category")}));
  });

  addGuarded(registry, session, "recordExpense", "expenses", [](const store::DomainContext& ctx, const Json& args) {
    return Json(accounts::recordExpense(ctx, {.category = argText(args, "category"),
                                              .amount = rawArg(args, "amount"),
                                              .method = argText(args, "method"),
                                              .note = optionalText(args, "note")}));
  });

  registry.addSync("listExpenses", [&session](const Json& args) {
    return rows(accounts::listExpenses(session.requireContext(), argText(args, "from"), argText(args, "to")));
  });

  addGuarded(registry, session, "reverseCashEntry", "cash_moves",
             [](const store::DomainContext& ctx, const Json& args) {
               return Json(accounts::reverseCashEntry(ctx, argText(args, "entryType"), argText(args, "entryId"),
                                                      argText(args, "reason")));
             });

  registry.addSync("cashMoveCategoryFromText", [](const Json& args) {
    return Json(accounts::cashMoveCategoryFromText(argText(args, "kind"), argText(args, "text")));
  });

  registry.addSync("cashCategories", [](const Json&) {
    return Json{{"expense", texts(accounts::EXPENSE_CATEGORIES)},
                {"in", texts(accounts::CASH_IN_CATEGORIES)},
                {"out", texts(accounts::CASH_OUT_CATEGORIES)}};
  });
}

}  // namespace qasirola::app
