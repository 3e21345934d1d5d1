#pragma once

#include <vector>

#include "store/context.h"
#include "store/database.h"

namespace qasirola::catalog {

// Requires `products`. The active catalogue as the lines of a products file, in the shape the
// import reads back: one line per product (by name), then one per active colour and size of it.
// Every cell is text: amounts in dirhams with a point ("12.50"), rates in percent, quantities the
// stock now (empty for what does not track stock). Costs are under `cost`, for the caller to hide.
std::vector<store::Row> exportProducts(const store::DomainContext& ctx);

}  // namespace qasirola::catalog
