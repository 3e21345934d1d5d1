/*
 * Takes the purchase and supplier screens' arguments, fills in the defaults and hands them to the
 * accounts layer, which gets quantities and amounts unjudged. The three commands that write are
 * guarded and check their permission again in the handler, before reading arguments. The two that
 * can move cash look up the open session in the database at the moment of the call. The reading
 * commands need an open context and check no further right here.
 */
#include <string>
#include <vector>

#include "access/permissions.h"
#include "accounts/purchases.h"
#include "accounts/sessions.h"
#include "accounts/supplier_ledger.h"
#include "accounts/suppliers.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/guarded.h"
#include "app/replies.h"
#include "app/session.h"

namespace qasirola::app {
namespace {

// Keeps the lines in the order sent. Quantity and unit cost go on as rawArg gives them, with no
// default and no range check here, so postPurchase is where they are judged.
std::vector<accounts::PurchaseLineInput> purchaseLines(const Json& args) {
  std::vector<accounts::PurchaseLineInput> lines;
  for (const auto& line : recordList(args, "lines")) {
    lines.push_back({.productId = argText(line, "productId"),
                     .variantId = optionalText(line, "variantId"),
                     .qty = rawArg(line, "qty"),
                     .unitCost = rawArg(line, "unitCost")});
  }
  return lines;
}

}  // namespace

void addPurchaseCommands(CommandRegistry& registry, Session& session) {
  // The session is the one open now, never one the screen names: cash paid goes out of this drawer.
  addGuarded(registry, session, "postPurchase", "purchases", [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, "purchases");
    // A purchase without a method counts as paid in "cash". The other optional texts stay empty
    // optionals, so postPurchase can tell a field left out from one sent. Braced initialisers run
    // left to right, so the supplier is read before the lines, and a bad line is reported last.
    return Json(accounts::postPurchase(ctx, {.supplierId = optionalText(args, "supplierId"),
                                             .paid = rawArg(args, "paid"),
                                             .method = optionalText(args, "method").value_or("cash"),
                                             .reference = optionalText(args, "reference"),
                                             .note = optionalText(args, "note"),
                                             .sessionId = accounts::openSessionId(ctx.db),
                                             .lines = purchaseLines(args)}));
  });

  registry.addSync("listSuppliers", [&session](const Json& args) {
    // With nothing sent, the search is an empty text and the order is by "balance"; the sort name
    // is passed on unchecked.
    return rowList(accounts::listSuppliers(session.requireContext(),
                                        {.search = optionalText(args, "search").value_or(""),
                                         .sort = optionalText(args, "sort").value_or("balance")}));
  });

  addGuarded(registry, session, "saveSupplier", "suppliers", [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, "suppliers");
    // An absent id is not an error here: it reaches saveSupplier as an empty optional. A missing
    // phone becomes an empty text, while a missing note stays absent.
    return Json(accounts::saveSupplier(ctx, {.id = optionalText(args, "id"),
                                             .name = argText(args, "name"),
                                             .phone = optionalText(args, "phone").value_or(""),
                                             .note = optionalText(args, "note")}));
  });

  registry.addSync("supplierLedger", [&session](const Json& args) {
    // The context is taken first, so without one the call is refused before the supplier id is
    // looked at.
    const auto ctx = session.requireContext();
    return rowList(accounts::supplierLedger(ctx, argText(args, "supplierId")));
  });

  registry.addSync("supplierPurchases", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    return rowList(accounts::supplierPurchases(ctx, argText(args, "supplierId")));
  });

  addGuarded(registry, session, "recordSupplierPayment", "suppliers",
             [](const store::DomainContext& ctx, const Json& args) {
               access::requirePermission(ctx, "suppliers");
               // Unlike postPurchase, a missing method becomes an empty text and not "cash", so a
               // payment is never put down as cash by default here. The session is again the open
               // one and never an argument.
               accounts::recordSupplierPayment(ctx, {.supplierId = argText(args, "supplierId"),
                                                     .amount = rawArg(args, "amount"),
                                                     .method = optionalText(args, "method").value_or(""),
                                                     .note = optionalText(args, "note"),
                                                     .sessionId = accounts::openSessionId(ctx.db)});
               return Json(nullptr);
             });
}

}  // namespace qasirola::app
