/*
 * Collects the day's figures from the till's own reports into one JSON object. The open cash
 * session supplies the expected cash, and the "today" period supplies the sales, refunds and
 * expenses.
 */
#include "accounts/reports.h"
#include "accounts/reports_period.h"
#include "accounts/sessions.h"
#include "platform/remote_commands.h"
#include "store/database.h"

namespace qasirola::platform {

nlohmann::json dailySummary(const store::DomainContext& base) {
  const store::DomainContext ctx{base.db, {"summary", "summary", "owner"}, std::nullopt, base.now};
  const auto session = accounts::currentSession(ctx);
  // Without an open session the expected cash is 0; session_open tells that case from a drawer
  // that really should hold 0.
  const std::int64_t expected =
      session ? accounts::sessionSummary(ctx, (*session)["id"].get<std::string>()).expectedCash : 0;
  const auto period = accounts::periodRange(ctx, "today");
  // Figures missing from the report are sent as 0, so the keys are present every day.
  const auto figures = accounts::salesSummary(ctx, period);
  return {{"session_open", session.has_value()},
          {"cash_expected", expected},
          {"today",
           {{"sales_total", figures.value("netSales", std::int64_t{0})},
            {"sales_count", figures.value("salesCount", std::int64_t{0})},
            {"refunds_total", figures.value("refunds", std::int64_t{0})},
            {"expenses_total", figures.value("expenses", std::int64_t{0})},
            {"day", period.from.substr(0, 10)}}}};
}

}  // namespace qasirola::platform
