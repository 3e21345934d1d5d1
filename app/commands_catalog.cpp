
/*
 * Registers the commands for categories, products, variants, scanned codes and labels, each a thin
 * step from JSON arguments to a catalog function and back to a JSON reply. The three builders turn
 * arguments into the structs that saveProduct, saveVariant and listProducts take. Saves and
 * archives go through addGuarded, while reads and toggleFavorite use addSync and take their
 * context from the session. Product replies pass through costsFor with the caller's context before
 * they leave.
 */
#include "access/permissions.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/cost_visibility.h"
#include "app/guarded.h"
#include "app/replies.h"
#include "app/session.h"
#include "catalog/categories.h"
#include "catalog/code_candidates.h"
#include "catalog/ean13.h"
#include "catalog/label_items.h"
#include "catalog/lookup.h"
#include "catalog/product_list.h"
#include "catalog/products.h"
#include "catalog/variants.h"

namespace qasirola::app {
namespace {

// Given to addGuarded and asked again inside each guarded handler, so both checks name the same
// permission; labelItems asks it as well.
constexpr const char* PERM = "products";

// Copies the arguments without judging them. Numbers and flags stay optional, so saveProduct can
// tell a price that was not sent from a price of 0.
catalog::ProductInput productInput(const Json& args) {
  catalog::ProductInput input;
  input.id = optionalText(args, "id");
  input.name = argText(args, "name");
  input.sku = optionalText(args, "sku");
  input.barcode = optionalText(args, "barcode");
  input.categoryId = optionalText(args, "categoryId");
  // A form with no category chosen may send "", which becomes no category here instead of an id
  // that matches nothing.
  if (input.categoryId && input.categoryId->empty()) input.categoryId.reset();
  input.price = wholeArg(args, "price");
  input.cost = wholeArg(args, "cost");
  input.taxRate = wholeArg(args, "taxRate");
  input.trackStock = optionalFlag(args, "trackStock");
  input.unit = optionalText(args, "unit");
  // Assigned only when the key is there: a save that does not mention the image leaves this field
  // as ProductInput sets it up, while the other fields are assigned either way.
  if (args.contains("image")) input.image = optionalText(args, "image");
  input.favorite = optionalFlag(args, "favorite");
  input.lowStock = wholeArg(args, "lowStock");
  input.sellable = optionalFlag(args, "sellable");
  input.openingQty = optionalNumber(args, "openingQty");
  return input;
}

// A missing kind becomes "" and is left for saveVariant to judge; priceDelta, trackStock and
// openingQty stay empty when they are not sent.
catalog::VariantInput variantInput(const Json& args) {
  catalog::VariantInput input;
  input.id = optionalText(args, "id");
  input.productId = argText(args, "productId");
  input.kind = optionalText(args, "kind").value_or("");
  input.name = argText(args, "name");
  input.priceDelta = wholeArg(args, "priceDelta");
  input.barcode = optionalText(args, "barcode");
  input.trackStock = optionalFlag(args, "trackStock");
  input.openingQty = optionalNumber(args, "openingQty");
  return input;
}

// Absent flags count as false and an absent sort as "", so a call with no arguments asks for
// active products only, unsorted by name of any order. Here lowStock is a yes/no filter, whereas
// productInput reads the same key as a whole number.
catalog::ProductFilter productFilter(const Json& args) {
  catalog::ProductFilter filter;
  filter.includeInactive = optionalFlag(args, "includeInactive").value_or(false);
  filter.id = optionalText(args, "id");
  filter.categoryId = optionalText(args, "categoryId");
  filter.favorites = optionalFlag(args, "favorites").value_or(false);
  filter.search = optionalText(args, "search");
  filter.lowStock = optionalFlag(args, "lowStock").value_or(false);
  filter.trackedOnly = optionalFlag(args, "trackedOnly").value_or(false);
  filter.sort = optionalText(args, "sort").value_or("");
  // Overwritten only when the caller gives a limit; otherwise the default of ProductFilter stands.
  if (const auto limit = listLimit(args)) filter.limit = *limit;
  return filter;
}

}  // namespace

// The addSync handlers that use the session hold it by reference, so it must outlive the registry.
// The guarded handlers capture nothing and work on the context addGuarded hands them.
void addCatalogCommands(CommandRegistry& registry, Session& session) {
  // Needs a signed-in user but asks no products permission, like the other plain reads below.
  registry.addSync("listCategories", [&session](const Json&) {
    return rowList(catalog::listCategories(session.requireContext().db));
  });
  // The permission is asked on the context received, before any argument is read. The category's
  // values are given by position, so their order must follow the struct: id, name, color, sort.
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

  // The id is optional in productInput, so this one command takes products with and without an id
  // and replies with what saveProduct returns.
  addGuarded(registry, session, "saveProduct", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, PERM);
    return Json(catalog::saveProduct(ctx, productInput(args)));
  });
  addGuarded(registry, session, "archiveProduct", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, PERM);
    catalog::archiveProduct(ctx, argText(args, "productId"));
    return Json(nullptr);
  });
  // Not guarded, unlike the other product changes: the handler asks for a signed-in user and not
  // for the products permission.
  registry.addSync("toggleFavorite", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    catalog::toggleFavorite(ctx, argText(args, "productId"));
    return Json(nullptr);
  });
  registry.addSync("getProduct", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    const auto product = catalog::getProduct(ctx.db, argText(args, "productId"));
    // An unknown id gives null. A found product is made into JSON first, because costsFor works on
    // the reply; returning it directly would skip that step.
    return product ? costsFor(ctx, Json(*product)) : Json(nullptr);
  });
  registry.addSync("listProducts", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    // costsFor gets the finished array here, a single product in getProduct and a product with its
    // variant in findByCode, so a change to it must keep all three shapes working.
    return costsFor(ctx, rowList(catalog::listProducts(ctx.db, productFilter(args))));
  });

  registry.addSync("listVariants", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    return rowList(catalog::listVariants(ctx.db, argText(args, "productId")));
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

  // This and displayCode work on the text alone: no session, no database.
  registry.addSync("codeCandidates", [](const Json& args) { return Json(catalog::codeCandidates(argText(args, "code"))); });
  registry.addSync("displayCode", [](const Json& args) { return Json(catalog::displayCode(argText(args, "code"))); });
  registry.addSync("findByCode", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    const auto match = catalog::findByCode(ctx.db, argText(args, "code"));
    if (!match) return Json(nullptr);
    // The variant key is present even when the code belongs to the product itself: the reply is
    // then {"product": {...}, "variant": null}.
    return costsFor(ctx, Json{{"product", Json(match->product)},
                              {"variant", match->variant ? Json(*match->variant) : Json(nullptr)}});
  });
  // Only hands back a code. It reaches a product or variant when a later save sends it as barcode.
  registry.addSync("generateBarcode", [](const Json&) { return Json(catalog::generateStoreBarcode()); });
  // A read, yet it asks the products permission, and does so before the items are looked at.
  registry.addSync("labelItems", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    access::requirePermission(ctx, PERM);
    std::vector<catalog::LabelRequest> requests;
    for (const auto& item : recordList(args, "items")) {
      // One request per item in the order sent, repeats included: the same product listed twice
      // gives two requests.
      requests.push_back({argText(item, "productId"), optionalText(item, "variantId")});
    }
    return Json(catalog::labelItems(ctx, requests));
  });
}

}  // namespace qasirola::app
