#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/context.h"
#include "store/database.h"

namespace qasirola::catalog {

struct CategoryInput {
  std::optional<std::string> id;  // none for a new category
  std::string name;
  std::optional<std::string> color;  // "#rrggbb" or empty
  std::optional<std::int64_t> sort;  // a new category goes last when none is given
};

// Active categories by `sort`, then by name.
std::vector<store::Row> listCategories(store::Database& db);
// Requires `products`; returns the category id.
std::string saveCategory(const store::DomainContext& ctx, const CategoryInput& input);
// Requires `products`. The category's products stay active and become uncategorised.
void archiveCategory(const store::DomainContext& ctx, std::string_view categoryId);

}  // namespace qasirola::catalog
