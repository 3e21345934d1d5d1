#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "access/permissions.h"
#include "accounts/cash_categories.h"
#include "accounts/cash_corrections.h"
#include "accounts/cash_moves.h"
#include "accounts/expenses.h"
#include "accounts/session_view.h"
#include "accounts/sessions.h"
#include "accounts/values.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/guarded.h"
#include "app/replies.h"
#include "app/session.h"
#include "catalog/decimal.h"
#include "catalog/money.h"
#include "documents/attachments.h"
#include "store/journal.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::app {
namespace {

// Pixel sizes of a proof photo as the screen measured them.
constexpr std::int64_t PIXELS_MAX = 100'000;

// The entry and its proof photo commit together, under the one approval the entry was given (a
// ticket serves once): a refused photo leaves no entry behind to be recorded twice on retry.
Json recordWithProof(const store::DomainContext& ctx, const Json& args, const char* refType,
                     const std::function<std::string()>& record) {
  const Json* proof = optionalRecord(args, "proof");
  std::string id;
  ctx.db.tx([&] {
    id = record();
    if (!proof) return;
    documents::addAttachment(ctx, {.refType = refType,
                                   .refId = id,
                                   .dataUrl = argText(*proof, "dataUrl"),
                                   .width = optionalWhole(*proof, "width", 0, PIXELS_MAX),
                                   .height = optionalWhole(*proof, "height", 0, PIXELS_MAX)});
  });
  return Json(id);
}

// What a manager approves, worded by the core and checked as the operation will check it.
ApprovalSubject cashMoveApproval(const store::DomainContext&, const Json& args) {
  const auto amount = accounts::wholeCentimes(rawArg(args, "amount"));
  if (!amount || *amount <= 0) throw store::PosError("المبلغ غير صالح.");
  const std::string reason(store::trimText(argText(args, "reason")));
  if (reason.empty()) throw store::PosError("اكتب سبب الحركة.");
  return {"cash_moves", " " + catalog::formatMoney(*amount) + " — " + reason};
}

ApprovalSubject expenseApproval(const store::DomainContext&, const Json& args) {
  const auto amount = accounts::wholeCentimes(rawArg(args, "amount"));
  if (!amount || *amount <= 0) throw store::PosError("مبلغ المصروف غير صالح.");
  const std::string category(store::trimText(argText(args, "category")));
  if (category.empty()) throw store::PosError("اختر فئة المصروف.");
  return {"expenses", "مصروف " + category + " " + catalog::formatMoney(*amount)};
}

ApprovalSubject drawerOpenApproval(const store::DomainContext&, const Json&) {
  return {"cash_moves", "فتح الدرج يدوياً"};
}

Json texts(std::span<const std::string_view> list) {
  Json result = Json::array();
  for (const auto text : list) result.push_back(text);
  return result;
}

}  // namespace

// The figures of the drawer (expected cash, per-method totals, difference, past sessions) go only
// to a signed-in user with `reports`; a cashier counts blind and gets the blind view of the open
// session and of his own closing.
void addCashCommands(CommandRegistry& registry, Session& session) {
  registry.addSync("currentSession",
                   [&session](const Json&) { return orNull(accounts::currentSession(session.requireContext())); });

  registry.addSync("openSession", [&session](const Json& args) {
    return Json(accounts::openSession(session.requireContext(), rawArg(args, "openingCash")));
  });

  registry.addSync("sessionSummary", [&session](const Json& args) {
    const auto view = accounts::viewSessionSummary(session.requireContext(), optionalText(args, "sessionId"));
    return orNull(view);
  });

  registry.addSync("closeSession", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    access::requirePermission(ctx, "sell");
    const auto report = accounts::closeSession(ctx, rawArg(args, "countedCash"), optionalText(args, "note"));
    return Json(accounts::summaryForViewer(ctx.actor, report));
  });

  registry.addSync("listSessions", [&session](const Json& args) {
    session.requireActorPermission("reports");
    return rowList(accounts::listSessions(session.requireContext(), listLimit(args)));
  });

  // Corrections and remote entries are made in the core only: the screens send neither
  // `reversalOf` nor `source`. An optional `proof` {dataUrl, width, height} is attached to the entry.
  addGuarded(registry, session, "recordCashMove", "cash_moves", [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, "cash_moves");
    return recordWithProof(ctx, args, "cash_move", [&] {
      return accounts::recordCashMove(ctx, {.kind = optionalText(args, "kind").value_or(""),
                                            .amount = rawArg(args, "amount"),
                                            .reason = argText(args, "reason"),
                                            .category = optionalText(args, "category")});
    });
  }, cashMoveApproval);

  addGuarded(registry, session, "recordExpense", "expenses", [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, "expenses");
    return recordWithProof(ctx, args, "expense", [&] {
      return accounts::recordExpense(ctx, {.category = argText(args, "category"),
                                           .amount = rawArg(args, "amount"),
                                           .method = optionalText(args, "method").value_or(""),
                                           .note = optionalText(args, "note")});
    });
  }, expenseApproval);

  registry.addSync("listExpenses", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    access::requirePermission(ctx, "expenses");
    return rowList(accounts::listExpenses(ctx, argText(args, "from"), argText(args, "to")));
  });

  addGuarded(registry, session, "reverseCashEntry", "cash_moves",
             [](const store::DomainContext& ctx, const Json& args) {
               access::requirePermission(ctx, "cash_moves");
               return Json(accounts::reverseCashEntry(ctx, argText(args, "entryType"), argText(args, "entryId"),
                                                      argText(args, "reason")));
             });

  // The counter's drawer key: the opening by hand is journalled (with the approver when a manager's
  // PIN allowed it); the drawer itself is kicked by the front end's printer bridge afterwards.
  addGuarded(registry, session, "recordDrawerOpen", "cash_moves", [](const store::DomainContext& ctx, const Json&) {
    access::requirePermission(ctx, "cash_moves");
    const auto sessionId = accounts::openSessionId(ctx.db);
    store::appendJournal(ctx, "drawer_open", std::nullopt,
                         Json{{"reason", "manual"},
                              {"session", orNull(sessionId)},
                              {"approver", ctx.approver ? Json(ctx.approver->id) : Json(nullptr)}});
    return Json(nullptr);
  }, drawerOpenApproval);

  registry.addSync("cashMoveCategoryFromText", [](const Json& args) {
    return Json(accounts::cashMoveCategoryFromText(argText(args, "kind"), argText(args, "text")));
  });

  registry.addSync("cashCategories", [](const Json&) {
    return Json{{"expense", texts(accounts::EXPENSE_CATEGORIES)},
                {"in", texts(accounts::CASH_IN_CATEGORIES)},
                {"out", texts(accounts::CASH_OUT_CATEGORIES)}};
  });
}

}  // namespace qasirola::app
