/*
 * Answers the report screens with figures computed by the accounts layer over a period. The sales
 * summary, top products and sales by user first pass the permission check in reportsContext, then
 * let periodOf settle the range, so all three understand the same period arguments. Resolving a
 * named period and the daily series need only an open context.
 */
#include <string>

#include "access/permissions.h"
#include "accounts/reports.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/replies.h"
#include "app/session.h"

namespace qasirola::app {
namespace {

Json periodReply(const accounts::Period& period) { return {{"from", period.from}, {"to", period.to}}; }

// A report's period: a named period (`period`), or `from` and `to`, both local dates (YYYY-MM-DD,
// the last day included) or both instants.
accounts::Period periodOf(const store::DomainContext& ctx, const Json& args) {
  // A named period wins: when `period` is present, `from` and `to` are not read at all.
  if (const auto name = optionalText(args, "period")) return accounts::periodRange(ctx, *name);
  const auto from = argText(args, "from");
  const auto to = argText(args, "to");
  // Only the length decides: YYYY-MM-DD has 10 characters. If just one end has that length, both
  // go to instantRange, so a mixed pair is never read as dates.
  const bool dates = from.size() == 10 && to.size() == 10;
  return dates ? accounts::dateRange(from, to) : accounts::instantRange(from, to);
}

// Refused before the arguments are read: a caller without the right learns nothing about them.
store::DomainContext reportsContext(Session& session) {
  auto ctx = session.requireContext();
  access::requirePermission(ctx, "reports");
  return ctx;
}

}  // namespace

void addReportCommands(CommandRegistry& registry, Session& session) {
  registry.addSync("periodRange", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    return periodReply(accounts::periodRange(ctx, argText(args, "name")));
  });

  registry.addSync("salesSummary", [&session](const Json& args) {
    const auto ctx = reportsContext(session);
    return Json(accounts::salesSummary(ctx, periodOf(ctx, args)));
  });

  registry.addSync("topProducts", [&session](const Json& args) {
    const auto ctx = reportsContext(session);
    // An explicit 0 is within the range and is passed on as 0; only an absent limit takes the
    // default.
    const auto limit = optionalWhole(args, "limit", 0, LIST_LIMIT_MAX).value_or(accounts::TOP_PRODUCTS_DEFAULT);
    return rowList(accounts::topProducts(ctx, periodOf(ctx, args), limit, optionalText(args, "channel")));
  });

  registry.addSync("salesByUser", [&session](const Json& args) {
    const auto ctx = reportsContext(session);
    return rowList(accounts::salesByUser(ctx, periodOf(ctx, args)));
  });

  registry.addSync("dailySeries", [&session](const Json& args) {
    // The upper bound of 366 lets a whole leap year through.
    const auto days = optionalWhole(args, "days", 1, 366).value_or(accounts::DAILY_SERIES_DEFAULT);
    return rowList(accounts::dailySeries(session.requireContext(), days));
  });
}

}  // namespace qasirola::app
