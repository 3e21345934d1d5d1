/*
 * Fills the command registry with the stock commands: reads of quantities, movements, value and
 * low stock, and two writes, an adjustment and a stocktake. Handlers turn JSON arguments into
 * catalog calls and the results back into JSON. The reads take a context from the session on every
 * call through a captured reference, so the session must outlive them, while the writes go through
 * addGuarded, which hands them the context. Movements, the stock card and the stock value pass
 * through costsFor on the way out.
 */
#include "access/permissions.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/cost_visibility.h"
#include "app/guarded.h"
#include "app/replies.h"
#include "app/session.h"
#include "catalog/stock_adjustments.h"
#include "catalog/stock_ledger.h"
#include "catalog/stock_queries.h"
#include "catalog/stocktake.h"

namespace qasirola::app {
namespace {

constexpr const char* PERM = "stock";

std::vector<catalog::StocktakeCount> stocktakeCounts(const Json& args) {
  std::vector<catalog::StocktakeCount> counts;
  // The whole list is converted before commitStocktake is called, so an entry whose reading throws
  // stops the command before any count is committed.
  for (const auto& entry : recordList(args, "counts")) {
    counts.push_back({argText(entry, "productId"), optionalText(entry, "variantId"), wholeArg(entry, "counted")});
  }
  return counts;
}

}  // namespace

void addStockCommands(CommandRegistry& registry, Session& session) {
  registry.addSync("stockQty", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    // Kept as a named local because the string_view passed below points into it and needs it alive
    // during the query.
    const auto variantId = optionalText(args, "variantId");
    return Json(catalog::stockQty(ctx.db, argText(args, "productId"),
                                  variantId ? std::optional<std::string_view>(*variantId) : std::nullopt));
  });

  addGuarded(registry, session, "adjustStock", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, PERM);
    // A missing reason becomes empty text, while a missing note stays absent.
    catalog::adjustStock(ctx, {argText(args, "productId"), optionalText(args, "variantId"),
                               wholeArg(args, "delta"), optionalText(args, "reason").value_or(""),
                               optionalText(args, "note")});
    return Json(nullptr);
  });
  addGuarded(registry, session, "commitStocktake", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, PERM);
    const auto changed = catalog::commitStocktake(ctx, stocktakeCounts(args), optionalText(args, "note"));
    return Json{{"changed", changed}};
  });

  registry.addSync("listMovements", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    return costsFor(ctx, rowList(catalog::listMovements(
                             ctx.db, {optionalText(args, "productId"), optionalText(args, "kind"), listLimit(args).value_or(300)})));
  });
  registry.addSync("stockCard", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    const auto card = catalog::stockCard(ctx.db, argText(args, "productId"), listLimit(args).value_or(500));
    // No card answers null, and that case must be split off first because there is nothing to
    // dereference.
    return card ? costsFor(ctx, Json(*card)) : Json(nullptr);
  });
  registry.addSync("lastPurchaseCost", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    // costsFor works by deleting named fields, so it cannot hide an answer that is itself the
    // cost; this command refuses the caller instead.
    access::requirePermission(ctx, "view_costs");
    const auto cost = catalog::lastPurchaseCost(ctx.db, argText(args, "productId"));
    return orNull(cost);
  });
  registry.addSync("stockValue", [&session](const Json&) {
    const auto ctx = session.requireContext();
    const auto value = catalog::stockValue(ctx.db);
    // Without view_costs the record loses costValue but keeps items, units and retailValue.
    return costsFor(ctx, Json{{"items", value.items},
                              {"units", value.units},
                              {"costValue", value.costValue},
                              {"retailValue", value.retailValue}});
  });
  registry.addSync("lowStockList", [&session](const Json&) {
    return rowList(catalog::lowStockList(session.requireContext().db));
  });
}

}  // namespace qasirola::app
