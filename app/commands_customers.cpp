#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "accounts/customer_ledger.h"
#include "accounts/customers.h"
#include "accounts/sessions.h"
#include "accounts/values.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/guarded.h"
#include "app/session.h"

namespace qasirola::app {
namespace {

constexpr const char* PERM = "customers";

nlohmann::json rawArg(const Json& args, std::string_view key) {
  const auto it = args.find(key);
  return it == args.end() ? nlohmann::json() : nlohmann::json(*it);
}

bool optionalBool(const Json& args, std::string_view key) {
  const auto value = rawArg(args, key);
  return value.is_null() ? false : argBool(args, key);
}

std::int64_t optionalInteger(const Json& args, std::string_view key) {
  const auto value = rawArg(args, key);
  if (value.is_null()) return 0;
  const auto number = accounts::wholeCentimes(value);
  if (!number) throw std::invalid_argument("argument " + std::string(key) + " must be a whole number");
  return *number;
}

Json rows(const std::vector<store::Row>& list) {
  Json result = Json::array();
  for (const auto& row : list) result.push_back(Json(row));
  return result;
}

}  // namespace

void addCustomerCommands(CommandRegistry& registry, Session& session) {
  registry.addSync("listCustomers", [&session](const Json& args) {
    return rows(
        accounts::listCustomers(session.requireContext(), {.search = optionalText(args, "search").value_or(""),
                                                           .debtorsOnly = optionalBool(args, "debtorsOnly"),
                                                           .sort = optionalText(args, "sort").value_or("balance")}));
  });

  addGuarded(registry, session, "saveCustomer", PERM, [](const store::DomainContext& ctx, const Json& args) {
    return Json(accounts::saveCustomer(ctx, {.id = optionalText(args, "id"),
                                             .name = argText(args, "name"),
                                             .phone = optionalText(args, "phone").value_or(""),
                                             .creditLimit = optionalInteger(args, "credit_limit"),
                                             .note = optionalText(args, "note")}));
  });

  registry.addSync("getCustomer", [&session](const Json& args) {
    const auto row = accounts::getCustomer(session.requireContext(), argText(args, "id"));
    return row ? Json(*row) : Json(nullptr);
  });

  registry.addSync("customerLedger", [&session](const Json& args) {
    return rows(accounts::customerLedger(session.requireContext(), argText(args, "customerId")));
  });

  // Taken at the till, so a cash payment goes into the drawer of the session open now (none when
  // the drawer is closed); the screen cannot file it under another session.
  addGuarded(registry, session, "recordCustomerPayment", PERM, [](const store::DomainContext& ctx, const Json& args) {
    accounts::recordCustomerPayment(ctx, {.customerId = argText(args, "customerId"),
                                          .amount = rawArg(args, "amount"),
                                          .method = argText(args, "method"),
                                          .note = optionalText(args, "note"),
                                          .sessionId = accounts::openSessionId(ctx.db)});
    return Json(nullptr);
  });
}

}  // namespace qasirola::app
