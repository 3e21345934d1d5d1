#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/session_summary.h"
#include "store/context.h"
#include "store/database.h"

namespace qasirola::accounts {

// The open session: the row without a closing time that was opened last. Every reader of the open
// session goes through here, so sales, refunds and cash entries all agree on it.
std::optional<std::string> openSessionId(store::Database& db);

// The open session row with the opener's name as user_name, or nullopt.
std::optional<store::Row> currentSession(const store::DomainContext& ctx);

// Requires `sell`. The float is whole centimes, 0 or more; refused while any session is open.
// Journals session_open and returns the new current session.
store::Row openSession(const store::DomainContext& ctx, const nlohmann::json& openingCash);

// Requires `sell`. Counts the drawer of the open session, stores the closing report and journals
// session_close. A cashier closes only a session he opened.
SessionSummary closeSession(const store::DomainContext& ctx, const nlohmann::json& countedCash,
                            const std::optional<std::string>& note = std::nullopt);

// Newest first, each with the opener's name as user_name and the stored report as a record.
// `limit` defaults to 60 and is kept within 1..500.
std::vector<store::Row> listSessions(const store::DomainContext& ctx, std::optional<std::int64_t> limit = std::nullopt);

}  // namespace qasirola::accounts
