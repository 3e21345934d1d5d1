#pragma once

#include <string>
#include <string_view>

#include "store/context.h"

namespace qasirola::accounts {

// Corrects a wrong cash move ("cash_move") or expense ("expense") by an opposite entry in the open
// session that points to it; the original stays as it was. Requires `cash_moves`, and `expenses`
// too for an expense. A correction is not corrected again, and an entry is corrected once.
// Returns the id of the correcting entry.
std::string reverseCashEntry(const store::DomainContext& ctx, std::string_view entryType, std::string_view entryId,
                             std::string_view reason);

}  // namespace qasirola::accounts
