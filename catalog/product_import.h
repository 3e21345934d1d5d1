#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/context.h"

namespace qasirola::catalog {

// One line of a products file, each cell as the file held it (empty when left blank). A line with
// a variant kind or name is a colour or size of the product of that name: its barcode, quantity and
// price supplement are the variant's; its product is the one an earlier line of the file created,
// or else a new one made from this line's product cells.
struct ImportRow {
  std::string name;
  std::string category;  // created when no active category has this name
  std::string barcode;
  std::string sku;
  std::string price;  // dirhams as typed ("12,50", "1 200.5")
  std::string cost;
  std::string taxRate;   // percent ("20", "5,5", "20%")
  std::string quantity;  // opening stock, whole units
  std::string lowStock;
  std::string unit;
  std::string variantKind;  // "لون"/"مقاس", "color"/"size", "couleur"/"taille"
  std::string variantName;
  std::string priceDelta;
};

inline constexpr std::size_t IMPORT_ROWS_MAX = 50'000;
// Errors answered in full; past them only the count.
inline constexpr std::size_t IMPORT_ERRORS_LISTED = 200;

struct ImportError {
  std::int64_t row = 0;  // 1 for the first line after the header
  std::string message;
};

struct ImportReport {
  bool written = false;
  std::int64_t products = 0;
  std::int64_t variants = 0;
  std::int64_t categories = 0;  // created by the import
  std::int64_t movements = 0;   // opening stock movements
  std::vector<ImportError> errors;
  std::int64_t errorCount = 0;
};

// Requires `products` (like the product form, whose opening quantity needs no other permission).
// Every line is checked with the rules of the product and variant forms, plus: a product name or
// a barcode appears once in the file and not already in the shop. Writes everything in one
// transaction with one `product_import` journal entry, only when no line is refused and `dryRun`
// is off; otherwise writes nothing and answers what would have been done, or the errors.
ImportReport importProducts(const store::DomainContext& ctx, const std::vector<ImportRow>& rows, bool dryRun);

}  // namespace qasirola::catalog
