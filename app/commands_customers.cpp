/*
 * Registers the commands that list, save and read customers, show a customer's ledger and take a
 * payment. The three reads take their context from the session and ask no permission in their
 * handlers; the save and the payment go through addGuarded and ask it again on the context they
 * get.
 */
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "access/permissions.h"
#include "accounts/customer_ledger.h"
#include "accounts/customers.h"
#include "accounts/sessions.h"
#include "accounts/values.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/guarded.h"
#include "app/replies.h"
#include "app/session.h"

namespace qasirola::app {
namespace {

// Shared by addGuarded and the check inside both guarded handlers, which must agree.
constexpr const char* PERM = "customers";

}  // namespace

void addCustomerCommands(CommandRegistry& registry, Session& session) {
  // Called with no arguments, this passes search "", debtorsOnly false and sort "balance".
  registry.addSync("listCustomers", [&session](const Json& args) {
    return rowList(
        accounts::listCustomers(session.requireContext(), {.search = optionalText(args, "search").value_or(""),
                                                           .debtorsOnly = optionalFlag(args, "debtorsOnly").value_or(false),
                                                           .sort = optionalText(args, "sort").value_or("balance")}));
  });

  // The limit is read from "credit_limit", not in the camel case of keys such as debtorsOnly. When
  // it is absent, 0 is passed on, on an edit too, so the caller has to send the current limit
  // along with any other change.
  addGuarded(registry, session, "saveCustomer", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, PERM);
    return Json(accounts::saveCustomer(ctx, {.id = optionalText(args, "id"),
                                             .name = argText(args, "name"),
                                             .phone = optionalText(args, "phone").value_or(""),
                                             .creditLimit = wholeArg(args, "credit_limit").value_or(0),
                                             .note = optionalText(args, "note")}));
  });

  // Takes the customer under "id", while customerLedger and the payment take it under
  // "customerId". No row gives null.
  registry.addSync("getCustomer", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    const auto row = accounts::getCustomer(ctx, argText(args, "id"));
    return orNull(row);
  });

  registry.addSync("customerLedger", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    return rowList(accounts::customerLedger(ctx, argText(args, "customerId")));
  });

  // Taken at the till, so a cash payment goes into the drawer of the session open now (none when
  // the drawer is closed); the screen cannot file it under another session.
  addGuarded(registry, session, "recordCustomerPayment", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, PERM);
    // The amount goes on as raw JSON, so recordCustomerPayment does the reading and judging. A
    // missing method becomes "" and is not replaced by a default here.
    accounts::recordCustomerPayment(ctx, {.customerId = argText(args, "customerId"),
                                          .amount = rawArg(args, "amount"),
                                          .method = optionalText(args, "method").value_or(""),
                                          .note = optionalText(args, "note"),
                                          .sessionId = accounts::openSessionId(ctx.db)});
    return Json(nullptr);
  });
}

}  // namespace qasirola::app
