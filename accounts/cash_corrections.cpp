/*
 * Undoes a recorded cash move or expense by adding a second entry that cancels it and carries its
 * id in reversal_of. reverseCashEntry checks the permission and the reason, then picks the table
 * inside one transaction. The helpers load the original, refuse it if it is a correction or
 * already has one, and hand the opposite entry to recordCashMove or recordExpense, which store and
 * journal it. Those two call tx again, so tx has to accept nesting.
 */
#include "accounts/cash_corrections.h"

#include "access/permissions.h"
#include "accounts/cash_categories.h"
#include "accounts/cash_moves.h"
#include "accounts/expenses.h"
#include "accounts/sessions.h"
#include "catalog/decimal.h"
#include "catalog/text_limits.h"
#include "store/database.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::accounts {

namespace {


std::string reverseCashMove(const store::DomainContext& ctx, std::string_view moveId, const std::string& reason) {
  const auto move = ctx.db.get("SELECT id, kind, amount, reason, reversal_of FROM cash_moves WHERE id = ?",
                               store::Params::array({moveId}));
  if (!move) throw store::PosError("الحركة غير موجودة.");
  if (!(*move)["reversal_of"].is_null()) throw store::PosError("لا يمكن عكس حركة تصحيح.");
  // Any row pointing at this move means it was corrected. The lookup runs in the same transaction
  // as the insert below, which keeps the two together.
  if (!ctx.db.value("SELECT 1 FROM cash_moves WHERE reversal_of = ?", store::Params::array({moveId})).is_null()) {
    throw store::PosError("سبق تصحيح هذه الحركة.");
  }
  // The amount stays positive and the kind flips: 5000 "in" is cancelled by 5000 "out".
  // CORRECTION_CATEGORY is in both kinds' lists, so recordCashMove keeps it.
  return recordCashMove(ctx, {
                                 .kind = (*move)["kind"] == "in" ? "out" : "in",
                                 .amount = (*move)["amount"],
                                 .reason = "تصحيح: " + reason + " (أصل: " + store::textOrEmpty((*move)["reason"]) + ")",
                                 .category = std::string(CORRECTION_CATEGORY),
                                 .reversalOf = std::string(moveId),
                             });
}

std::string reverseExpense(const store::DomainContext& ctx, std::string_view expenseId, const std::string& reason) {
  const auto expense = ctx.db.get("SELECT id, category, amount, method, reversal_of FROM expenses WHERE id = ?",
                                  store::Params::array({expenseId}));
  if (!expense) throw store::PosError("المصروف غير موجود.");
  if (!(*expense)["reversal_of"].is_null()) throw store::PosError("لا يمكن عكس حركة تصحيح.");
  if (!ctx.db.value("SELECT 1 FROM expenses WHERE reversal_of = ?", store::Params::array({expenseId})).is_null()) {
    throw store::PosError("سبق تصحيح هذا المصروف.");
  }
  // An expense has no direction, so its sign flips: 12000 gives -12000 under the same category and
  // method, and sums over either come back to zero. recordExpense accepts a negative amount only
  // because reversalOf is set.
  return recordExpense(ctx, {
                                .category = (*expense)["category"],
                                .amount = -(*expense)["amount"].get<std::int64_t>(),
                                .method = (*expense)["method"],
                                .note = "تصحيح: " + reason,
                                .reversalOf = std::string(expenseId),
                            });
}

}  // namespace

std::string reverseCashEntry(const store::DomainContext& ctx, std::string_view entryType, std::string_view entryId,
                             std::string_view reason) {
  access::requirePermission(ctx, "cash_moves");
  const std::string why(store::trimText(reason));
  if (why.empty()) throw store::PosError("اكتب سبب التصحيح.");
  // The limit is applied to the typed reason here, because both record functions skip their own
  // length check for corrections.
  catalog::requireLength(why, catalog::NOTE_MAX_CHARS, catalog::NOTE_TOO_LONG);

  return ctx.db.tx([&] {
    // Required for every correction, even of a card or transfer expense, for which recordExpense
    // alone asks no session.
    if (!openSessionId(ctx.db)) throw store::PosError("افتح الصندوق أولاً.");
    if (entryType == "expense") return reverseExpense(ctx, entryId, why);
    if (entryType == "cash_move") return reverseCashMove(ctx, entryId, why);
    throw store::PosError("الحركة غير موجودة.");
  });
}

}  // namespace qasirola::accounts
