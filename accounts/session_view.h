#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "accounts/session_summary.h"
#include "store/context.h"

namespace qasirola::accounts {

// Counting is blind for a user without `reports`: he never sees the expected cash, the figures
// per method, the difference or past sessions. Judged on the signed-in user's own role; an
// approval for some other action does not open the figures.
bool seesCashFigures(const store::Actor& viewer);

// The summary or closing report as `viewer` may see it: the whole record, or for a blind count
// only which session it is, its times, its number of sales and the count, with blind = true.
nlohmann::json summaryForViewer(const store::Actor& viewer, const SessionSummary& summary);

// The summary of a session (the open one when no id is given; nullopt when none is open) as the
// context's actor may see it. A blind counter may look at the open session only.
std::optional<nlohmann::json> viewSessionSummary(const store::DomainContext& ctx,
                                                 const std::optional<std::string>& sessionId);

}  // namespace qasirola::accounts
