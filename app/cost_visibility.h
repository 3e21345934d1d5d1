#pragma once

#include "app/json.h"
#include "store/context.h"

namespace qasirola::app {

// Cost prices, and the totals made from them, reach only users allowed to see them (`view_costs`);
// everyone else gets the same records without those fields.
Json costsFor(const store::DomainContext& ctx, Json result);

}  // namespace qasirola::app
