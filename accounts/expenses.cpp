/*
 * Records expenses and lists them for a period. Input is checked before the transaction starts;
 * inside it, a cash expense is tied to the open session, then the row and its journal entry are
 * written under one id. A set reversalOf switches to correcting mode, which reverseExpense uses:
 * negative amounts become valid and the note length is not checked.
 */
#include "accounts/expenses.h"

#include "access/permissions.h"
#include "accounts/sessions.h"
#include "accounts/values.h"
#include "catalog/amounts.h"
#include "catalog/text_limits.h"
#include "catalog/decimal.h"
#include "store/clock.h"
#include "store/journal.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::accounts {

std::string recordExpense(const store::DomainContext& ctx, const ExpenseInput& input) {
  access::requirePermission(ctx, "expenses");
  const bool correcting = input.reversalOf.has_value();
  // An ordinary expense must lie between 1 and MONEY_MAX. A correction may go down to -MONEY_MAX,
  // so that even the largest expense can be cancelled.
  const auto amount = catalog::requireWhole(input.amount, correcting ? -catalog::MONEY_MAX : 1, catalog::MONEY_MAX,
                                            "مبلغ المصروف غير صالح.");
  // Only a correction can get here with 0, because its range spans zero; an ordinary one has
  // already failed the minimum of 1.
  if (amount == 0) throw store::PosError("مبلغ المصروف غير صالح.");
  const std::string category(store::trimText(input.category));
  if (category.empty()) throw store::PosError("اختر فئة المصروف.");
  catalog::requireLength(category, catalog::NAME_MAX_CHARS, catalog::NAME_TOO_LONG);
  if (input.method != "cash" && input.method != "card" && input.method != "transfer") {
    throw store::PosError("طريقة دفع غير معروفة.");
  }
  // A correction's note is the typed reason with a prefix added, so a reason at the limit would
  // fail here. reverseCashEntry has already measured the reason by itself.
  if (input.note && !correcting) catalog::requireLength(*input.note, catalog::NOTE_MAX_CHARS, catalog::NOTE_TOO_LONG);

  return ctx.db.tx([&] {
    // Stays empty for card and transfer, which do not touch the drawer. A cash correction joins
    // the session open now, not the one of the original expense.
    std::optional<std::string> sessionId;
    if (input.method == "cash") {
      sessionId = openSessionId(ctx.db);
      if (!sessionId) throw store::PosError("افتح الصندوق لتسجيل مصروف نقدي.");
    }

    const auto id = store::newId();
    ctx.db.run(R"(INSERT INTO expenses (id, created_at, category, amount, method, note, user_id, session_id, source,
                  reversal_of) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?))",
               store::Params::array({id, store::ctxNow(ctx), category, amount, input.method, textOrNull(input.note),
                                     ctx.actor.id, textOrNull(sessionId), input.source.value_or("counter"),
                                     textOrNull(input.reversalOf)}));

    // Holds the category as it was given, while the row has it trimmed.
    nlohmann::json payload = {{"category", input.category}, {"amount", amount}, {"method", input.method}};
    if (input.note) payload["note"] = *input.note;
    if (input.source) payload["source"] = *input.source;
    if (input.reversalOf) payload["reversalOf"] = *input.reversalOf;
    store::appendJournal(ctx, "expense", id, payload);
    return id;
  });
}

std::vector<store::Row> listExpenses(const store::DomainContext& ctx, std::string_view from, std::string_view to) {
  // Only those who may record expenses see them: with the sales of the day they would give a
  // cashier the expected cash of a blind count.
  access::requirePermission(ctx, "expenses");
  // The half-open range lets periods follow one another without counting an expense twice. The
  // LEFT JOIN keeps an expense whose user row is missing, with a null user_name, and rowid orders
  // expenses created at the same instant.
  return ctx.db.all(R"(
SELECT e.*, u.name AS user_name
FROM expenses e LEFT JOIN users u ON u.id = e.user_id
WHERE e.created_at >= ? AND e.created_at < ?
ORDER BY e.created_at DESC, e.rowid DESC
)",
                    store::Params::array({from, to}));
}

}  // namespace qasirola::accounts
