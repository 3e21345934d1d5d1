#include "catalog/lookup.h"

#include "catalog/code_candidates.h"

namespace qasirola::catalog {
namespace {

using store::Params;

// A variant's barcode wins over a product's. The common scan, a product's own barcode, still costs
// one statement: the variant check inside it runs once per execution, as it does not depend on the
// product row.
constexpr std::string_view PRODUCT_BY_BARCODE_SQL =
    "SELECT * FROM products WHERE barcode = ?1 AND active = 1 "
    "AND NOT EXISTS (SELECT 1 FROM variants WHERE barcode = ?1 AND active = 1) LIMIT 1";
constexpr std::string_view VARIANT_BY_BARCODE_SQL =
    "SELECT v.*, p.active AS product_active FROM variants v JOIN products p ON p.id = v.product_id "
    "WHERE v.barcode = ?1 AND v.active = 1 LIMIT 1";
constexpr std::string_view PRODUCT_BY_ID_SQL = "SELECT * FROM products WHERE id = ?1";
constexpr std::string_view PRODUCT_BY_SKU_SQL = "SELECT * FROM products WHERE sku = ?1 AND active = 1 LIMIT 1";

// One candidate, in effect: an active variant's barcode first (its product archived: nothing for
// this candidate, and no product lookup either), then an active product's barcode, then its SKU.
std::optional<CodeMatch> lookUp(store::Database& db, const std::string& code) {
  const Params params = Params::array({code});
  if (auto product = db.get(PRODUCT_BY_BARCODE_SQL, params)) return CodeMatch{std::move(*product), std::nullopt};
  if (auto variant = db.get(VARIANT_BY_BARCODE_SQL, params)) {
    if ((*variant)["product_active"] != 1) return std::nullopt;
    variant->erase("product_active");
    auto product = db.get(PRODUCT_BY_ID_SQL, Params::array({(*variant)["product_id"]}));
    return CodeMatch{std::move(*product), std::move(*variant)};
  }
  if (auto product = db.get(PRODUCT_BY_SKU_SQL, params)) return CodeMatch{std::move(*product), std::nullopt};
  return std::nullopt;
}

}  // namespace

std::optional<CodeMatch> findByCode(store::Database& db, std::string_view code) {
  for (const auto& candidate : codeCandidates(code)) {
    if (auto match = lookUp(db, candidate)) return match;
  }
  return std::nullopt;
}

}  // namespace qasirola::catalog
