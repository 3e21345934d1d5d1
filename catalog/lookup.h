#pragma once

#include <optional>
#include <string_view>

#include "store/database.h"

namespace qasirola::catalog {

struct CodeMatch {
  store::Row product;
  std::optional<store::Row> variant;
};

// The product (and the variant, for a variant barcode) that a scanned or typed code names: each
// candidate in turn, first an active variant's barcode (nothing when its product is archived), then
// an active product's barcode or SKU. Nothing when no candidate hits.
std::optional<CodeMatch> findByCode(store::Database& db, std::string_view code);

}  // namespace qasirola::catalog
