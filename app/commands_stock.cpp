#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "access/permissions.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/cost_visibility.h"
#include "app/guarded.h"
#include "app/session.h"
#include "catalog/amounts.h"
#include "catalog/stock_adjustments.h"
#include "catalog/stock_ledger.h"
#include "catalog/stock_queries.h"
#include "catalog/stocktake.h"

namespace qasirola::app {
namespace {

constexpr const char* PERM = "stock";

// A count or a quantity as a whole number; none when it is not one (the operation refuses it).
std::optional<std::int64_t> wholeNumber(const Json& value) {
  return catalog::wholeIn(nlohmann::json(value), INT64_MIN, INT64_MAX);
}

std::int64_t limitArg(const Json& args, std::int64_t fallback) {
  const auto it = args.find("limit");
  if (it == args.end() || it->is_null()) return fallback;
  if (!it->is_number()) throw std::invalid_argument("argument limit must be a number");
  const double d = it->get<double>();
  return std::isfinite(d) ? static_cast<std::int64_t>(std::clamp(d, -1e9, 1e9)) : fallback;
}

std::vector<catalog::StocktakeCount> stocktakeCounts(const Json& args) {
  const auto it = args.find("counts");
  if (it == args.end() || !it->is_array()) throw std::invalid_argument("argument counts must be a list");
  std::vector<catalog::StocktakeCount> counts;
  for (const auto& entry : *it) {
    if (!entry.is_object() || !entry.contains("counted")) {
      throw std::invalid_argument("each count needs productId and counted");
    }
    counts.push_back({argText(entry, "productId"), optionalText(entry, "variantId"), wholeNumber(entry["counted"])});
  }
  return counts;
}

Json rows(std::vector<store::Row> list) {
  Json out = Json::array();
  for (auto& row : list) out.push_back(Json(std::move(row)));
  return out;
}

}  // namespace

void addStockCommands(CommandRegistry& registry, Session& session) {
  registry.addSync("stockQty", [&session](const Json& args) {
    const auto variantId = optionalText(args, "variantId");
    return Json(catalog::stockQty(session.requireContext().db, argText(args, "productId"),
                                  variantId ? std::optional<std::string_view>(*variantId) : std::nullopt));
  });

  addGuarded(registry, session, "adjustStock", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, PERM);
    catalog::adjustStock(ctx, {argText(args, "productId"), optionalText(args, "variantId"),
                               wholeNumber(rawArg(args, "delta")), optionalText(args, "reason").value_or(""),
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
    return costsFor(ctx, rows(catalog::listMovements(
                             ctx.db, {optionalText(args, "productId"), optionalText(args, "kind"), limitArg(args, 300)})));
  });
  registry.addSync("stockCard", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    const auto card = catalog::stockCard(ctx.db, argText(args, "productId"), limitArg(args, 500));
    return card ? costsFor(ctx, Json(*card)) : Json(nullptr);
  });
  registry.addSync("lastPurchaseCost", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    access::requirePermission(ctx, "view_costs");
    const auto cost = catalog::lastPurchaseCost(ctx.db, argText(args, "productId"));
    return cost ? Json(*cost) : Json(nullptr);
  });
  registry.addSync("stockValue", [&session](const Json&) {
    const auto ctx = session.requireContext();
    const auto value = catalog::stockValue(ctx.db);
    return costsFor(ctx, Json{{"items", value.items},
                              {"units", value.units},
                              {"costValue", value.costValue},
                              {"retailValue", value.retailValue}});
  });
  registry.addSync("lowStockList", [&session](const Json&) {
    return rows(catalog::lowStockList(session.requireContext().db));
  });
}

}  // namespace qasirola::app
