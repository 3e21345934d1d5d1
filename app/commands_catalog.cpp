#include <cmath>
#include <stdexcept>

#include "access/permissions.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/cost_visibility.h"
#include "app/guarded.h"
#include "app/session.h"
#include "catalog/categories.h"
#include "catalog/code_candidates.h"
#include "catalog/ean13.h"
#include "catalog/lookup.h"
#include "catalog/product_list.h"
#include "catalog/products.h"
#include "catalog/variants.h"

namespace qasirola::app {
namespace {

constexpr const char* PERM = "products";

const Json* present(const Json& args, std::string_view key) {
  const auto it = args.find(key);
  return it == args.end() || it->is_null() ? nullptr : &*it;
}

// A quantity typed by the user; the operation truncates it and refuses what is not a number (NaN).
std::optional<double> number(const Json& args, std::string_view key) {
  if (!present(args, key)) return std::nullopt;
  return numberArg(args, key, 0);
}

// A flag sent as a boolean or as 0/1.
std::optional<bool> flag(const Json& args, std::string_view key) {
  const auto* v = present(args, key);
  if (!v) return std::nullopt;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number()) return v->get<double>() != 0;
  throw std::invalid_argument("argument " + std::string(key) + " must be a boolean");
}

catalog::ProductInput productInput(const Json& args) {
  catalog::ProductInput input;
  input.id = optionalText(args, "id");
  input.name = argText(args, "name");
  input.sku = optionalText(args, "sku");
  input.barcode = optionalText(args, "barcode");
  input.categoryId = optionalText(args, "categoryId");
  if (input.categoryId && input.categoryId->empty()) input.categoryId.reset();
  input.price = wholeArg(args, "price");
  input.cost = wholeArg(args, "cost");
  input.taxRate = wholeArg(args, "taxRate");
  input.trackStock = flag(args, "trackStock");
  input.unit = optionalText(args, "unit");
  if (args.contains("image")) input.image = optionalText(args, "image");
  input.favorite = flag(args, "favorite");
  input.lowStock = wholeArg(args, "lowStock");
  input.sellable = flag(args, "sellable");
  input.openingQty = number(args, "openingQty");
  return input;
}

catalog::VariantInput variantInput(const Json& args) {
  catalog::VariantInput input;
  input.id = optionalText(args, "id");
  input.productId = argText(args, "productId");
  input.kind = optionalText(args, "kind").value_or("");
  input.name = argText(args, "name");
  input.priceDelta = wholeArg(args, "priceDelta");
  input.barcode = optionalText(args, "barcode");
  input.trackStock = flag(args, "trackStock");
  input.openingQty = number(args, "openingQty");
  return input;
}

catalog::ProductFilter productFilter(const Json& args) {
  catalog::ProductFilter filter;
  filter.includeInactive = flag(args, "includeInactive").value_or(false);
  filter.id = optionalText(args, "id");
  filter.categoryId = optionalText(args, "categoryId");
  filter.favorites = flag(args, "favorites").value_or(false);
  filter.search = optionalText(args, "search");
  filter.lowStock = flag(args, "lowStock").value_or(false);
  filter.trackedOnly = flag(args, "trackedOnly").value_or(false);
  filter.sort = optionalText(args, "sort").value_or("");
  if (const auto limit = number(args, "limit")) filter.limit = std::isfinite(*limit) ? static_cast<std::int64_t>(std::clamp(*limit, 1.0, 5000.0)) : 2000;
  return filter;
}

Json rows(std::vector<store::Row> list) {
  Json out = Json::array();
  for (auto& row : list) out.push_back(Json(std::move(row)));
  return out;
}

}  // namespace

void addCatalogCommands(CommandRegistry& registry, Session& session) {
  registry.addSync("listCategories", [&session](const Json&) {
    return rows(catalog::listCategories(session.requireContext().db));
  });
  addGuarded(registry, session, "saveCategory", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, PERM);
    return Json(catalog::saveCategory(
        ctx, {optionalText(args, "id"), argText(args, "name"), optionalText(args, "color"), wholeArg(args, "sort")}));
  });
  addGuarded(registry, session, "archiveCategory", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, PERM);
    catalog::archiveCategory(ctx, argText(args, "categoryId"));
    return Json(nullptr);
  });

  addGuarded(registry, session, "saveProduct", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, PERM);
    return Json(catalog::saveProduct(ctx, productInput(args)));
  });
  addGuarded(registry, session, "archiveProduct", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, PERM);
    catalog::archiveProduct(ctx, argText(args, "productId"));
    return Json(nullptr);
  });
  registry.addSync("toggleFavorite", [&session](const Json& args) {
    catalog::toggleFavorite(session.requireContext(), argText(args, "productId"));
    return Json(nullptr);
  });
  registry.addSync("getProduct", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    const auto product = catalog::getProduct(ctx.db, argText(args, "productId"));
    return product ? costsFor(ctx, Json(*product)) : Json(nullptr);
  });
  registry.addSync("listProducts", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    return costsFor(ctx, rows(catalog::listProducts(ctx.db, productFilter(args))));
  });

  registry.addSync("listVariants", [&session](const Json& args) {
    return rows(catalog::listVariants(session.requireContext().db, argText(args, "productId")));
  });
  addGuarded(registry, session, "saveVariant", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, PERM);
    return Json(catalog::saveVariant(ctx, variantInput(args)));
  });
  addGuarded(registry, session, "archiveVariant", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, PERM);
    catalog::archiveVariant(ctx, argText(args, "variantId"));
    return Json(nullptr);
  });

  registry.addSync("codeCandidates", [](const Json& args) { return Json(catalog::codeCandidates(argText(args, "code"))); });
  registry.addSync("displayCode", [](const Json& args) { return Json(catalog::displayCode(argText(args, "code"))); });
  registry.addSync("findByCode", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    const auto match = catalog::findByCode(ctx.db, argText(args, "code"));
    if (!match) return Json(nullptr);
    return costsFor(ctx, Json{{"product", Json(match->product)},
                              {"variant", match->variant ? Json(*match->variant) : Json(nullptr)}});
  });
  registry.addSync("generateBarcode", [](const Json&) { return Json(catalog::generateStoreBarcode()); });
}

}  // namespace qasirola::app
