#include "catalog/lookup.h"

#include "catalog/code_candidates.h"

namespace qasirola::catalog {
namespace {

// One statement per candidate: a variant hit ranks before a product hit, so a variant of an
// archived product hides any product with the same code.
constexpr std::string_view LOOKUP_SQL =
    "SELECT 0 AS hit, v.id AS variant_id, p.active AS product_active, p.id AS product_id FROM variants v "
    "JOIN products p ON p.id = v.product_id WHERE v.barcode = ?1 AND v.active = 1 "
    "UNION ALL "
    "SELECT 1, NULL, 1, p.id FROM products p WHERE (p.barcode = ?1 OR p.sku = ?1) AND p.active = 1 "
    "ORDER BY hit LIMIT 1";

}  // namespace

std::optional<CodeMatch> findByCode(store::Database& db, std::string_view code) {
  for (const auto& candidate : codeCandidates(code)) {
    const auto hit = db.get(LOOKUP_SQL, store::Params::array({candidate}));
    if (!hit) continue;
    if ((*hit)["product_active"] != 1) continue;
    CodeMatch match;
    match.product = *db.get("SELECT * FROM products WHERE id = ?", store::Params::array({(*hit)["product_id"]}));
    if (!(*hit)["variant_id"].is_null()) {
      match.variant = db.get("SELECT * FROM variants WHERE id = ?", store::Params::array({(*hit)["variant_id"]}));
    }
    return match;
  }
  return std::nullopt;
}

}  // namespace qasirola::catalog
