#include <optional>
#include <string>

#include "accounts/cash_book.h"
#include "accounts/cash_book_csv.h"
#include "accounts/cash_book_html.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/session.h"
#include "selling/z_report_html.h"
#include "store/pos_error.h"

namespace qasirola::app {
namespace {

accounts::CashBookQuery cashBookQuery(const Json& args) {
  return {.from = argText(args, "from"),
          .to = argText(args, "to"),
          .kind = optionalText(args, "kind"),
          .category = optionalText(args, "category"),
          .source = optionalText(args, "source"),
          .search = optionalText(args, "search")};
}

// The stored closing report of a closed session and the name of who answers for it: the closing
// user right after closing, the opener on a later reprint.
struct StoredReport {
  Json report;
  std::string responsible;
};

StoredReport storedReport(store::Database& db, const std::string& sessionId, bool atClosing) {
  const auto row = db.get(R"(SELECT s.report, o.name AS opener, c.name AS closer
                             FROM sessions s LEFT JOIN users o ON o.id = s.user_id
                             LEFT JOIN users c ON c.id = s.closed_by
                             WHERE s.id = ? AND s.report IS NOT NULL)",
                          store::Params::array({sessionId}));
  if (!row) throw store::PosError("الصندوق غير موجود.");
  const Json report = Json::parse((*row)["report"].get<std::string>(), nullptr, false);
  const auto& name = (*row)[atClosing ? "closer" : "opener"];
  return {report.is_discarded() ? Json::object() : report, name.is_string() ? name.get<std::string>() : ""};
}

}  // namespace

// The book, its export and its page are built by the core from one query. The book's permission is
// asked before the query is read, so a caller without it learns nothing about its arguments.
void addCashBookCommands(CommandRegistry& registry, Session& session) {
  registry.addSync("cashBook", [&session](const Json& args) {
    session.requireActorPermission("cash_book");
    return accounts::toJson(accounts::cashBook(session.requireContext(), cashBookQuery(args)));
  });

  registry.addSync("cashBookCsv", [&session](const Json& args) {
    session.requireActorPermission("cash_book");
    return Json(accounts::cashBookCsv(accounts::cashBook(session.requireContext(), cashBookQuery(args))));
  });

  registry.addSync("cashBookHtml", [&session](const Json& args) {
    session.requireActorPermission("cash_book");
    const auto ctx = session.requireContext();
    const auto query = cashBookQuery(args);
    return Json(accounts::cashBookHtml(ctx.db, accounts::cashBook(ctx, query), query.from, query.to));
  });

  // The Z report carries the expected cash and the difference: only for users who see them.
  registry.addSync("zReportHtml", [&session](const Json& args) {
    session.requireActorPermission("reports");
    auto ctx = session.requireContext();
    const auto stored = storedReport(ctx.db, argText(args, "sessionId"), optionalFlag(args, "atClosing").value_or(false));
    return Json(selling::zReportHtml(ctx.db, stored.report, stored.responsible));
  });
}

}  // namespace qasirola::app
