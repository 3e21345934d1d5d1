#include "catalog/lookup.h"

#include "catalog/code_candidates.h"

namespace qasirola::catalog {
namespace {

using store::Params;

// The common scan, a product's own barcode, is one statement: the variant check inside it runs once
// per execution, since it does not depend on the product row.
constexpr std::string_view PRODUCT_BY_BARCODE_SQL =
    "SELECT * FROM products WHERE barcode = ?1 AND active = 1 "
    "AND NOT EXISTS (SELECT 1 FROM variants WHERE barcode = ?1 AND active = 1) LIMIT 1";
constexpr std::string_view VARIANT_BY_BARCODE_SQL =
    "SELECT v.*, p.active AS product_active FROM variants v JOIN products p ON p.id = v.product_id "
    "WHERE v.barcode = ?1 AND v.active = 1 LIMIT 1";
constexpr std::string_view PRODUCT_BY_ID_SQL = "SELECT * FROM products WHERE id = ?1";
constexpr std::string_view PRODUCT_BY_SKU_SQL = "SELECT * FROM products WHERE sku = ?1 AND active = 1 LIMIT 1";

enum class Outcome { Found, Hidden, Missing };

// One candidate: an active variant's barcode first (its product archived: nothing for this
// candidate), then an active product's barcode, then its SKU.
Outcome lookUp(store::Database& db, const std::string& code, std::optional<CodeMatch>& match) {
  const Params params = Params::array({code});
  if (auto product = db.get(PRODUCT_BY_BARCODE_SQL, params)) {
    match = CodeMatch{std::move(*product), std::nullopt};
    return Outcome::Found;
  }
  if (auto variant = db.get(VARIANT_BY_BARCODE_SQL, params)) {
    if ((*variant)["product_active"] != 1) return Outcome::Hidden;
    variant->erase("product_active");
    auto product = db.get(PRODUCT_BY_ID_SQL, Params::array({(*variant)["product_id"]}));
    match = CodeMatch{std::move(*product), std::move(*variant)};
    return Outcome::Found;
  }
  if (auto product = db.get(PRODUCT_BY_SKU_SQL, params)) {
    match = CodeMatch{std::move(*product), std::nullopt};
    return Outcome::Found;
  }
  return Outcome::Missing;
}

}  // namespace

std::optional<CodeMatch> findByCode(store::Database& db, std::string_view code) {
  std::optional<CodeMatch> match;
  for (const auto& candidate : codeCandidates(code)) {
    if (lookUp(db, candidate, match) == Outcome::Found) return match;
  }
  return std::nullopt;
}

}  // namespace qasirola::catalog
