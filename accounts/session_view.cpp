/*
 * Decides how much of a session's cash summary a viewer gets. viewSessionSummary picks the
 * session, refuses a past one to a viewer without `reports`, then hands the computed summary to
 * summaryForViewer, which returns it whole or cut down to a few fields.
 */
#include "accounts/session_view.h"

#include "access/permissions.h"
#include "accounts/sessions.h"
#include "store/pos_error.h"

namespace qasirola::accounts {

bool seesCashFigures(const store::Actor& viewer) { return access::hasPermission(viewer, "reports"); }

nlohmann::json summaryForViewer(const store::Actor& viewer, const SessionSummary& summary) {
  auto record = toJson(summary);
  if (seesCashFigures(viewer)) return record;
  return {
      {"blind", true},
      {"sessionId", record["sessionId"]},
      {"number", record["number"]},
      {"openedAt", record["openedAt"]},
      {"closedAt", record["closedAt"]},
      {"salesCount", record["salesCount"]},
      {"countedCash", record["countedCash"]},
  };
}

std::optional<nlohmann::json> viewSessionSummary(const store::DomainContext& ctx,
                                                 const std::optional<std::string>& sessionId) {
  const auto open = openSessionId(ctx.db);
  const auto id = sessionId && !sessionId->empty() ? sessionId : open;
  if (!id) return std::nullopt;
  // With no session open, `open` is empty and differs from whatever id was asked for, so a blind
  // viewer is refused then too.
  if (!seesCashFigures(ctx.actor) && id != open) {
    throw store::PosError("ليست لديك صلاحية لهذه العملية.", "forbidden");
  }
  return summaryForViewer(ctx.actor, sessionSummary(ctx, *id));
}

}  // namespace qasirola::accounts
