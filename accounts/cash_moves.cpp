/*
 * Records one movement of drawer cash as a row tied to the open session, plus a journal entry with
 * the same id. The session lookup, the input checks and both writes run in one transaction, so a
 * failed check throws before anything is written. Corrections come through here as well,
 * recognised by reversalOf.
 */
#include "accounts/cash_moves.h"

#include "access/permissions.h"
#include "accounts/cash_categories.h"
#include "accounts/sessions.h"
#include "accounts/values.h"
#include "catalog/amounts.h"
#include "catalog/text_limits.h"
#include "catalog/decimal.h"
#include "store/clock.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::accounts {

std::string recordCashMove(const store::DomainContext& ctx, const CashMoveInput& input) {
  access::requirePermission(ctx, "cash_moves");
  return ctx.db.tx([&] {
    const auto sessionId = openSessionId(ctx.db);
    if (!sessionId) throw store::PosError("افتح الصندوق أولاً.");
    // The amount arrives as JSON and must be a whole number from 1 to MONEY_MAX. Direction lives
    // in kind alone, so a negative amount is refused, not read as "out".
    const auto amount = catalog::requireWhole(input.amount, 1, catalog::MONEY_MAX, "المبلغ غير صالح.");
    if (input.kind != "in" && input.kind != "out") throw store::PosError("نوع الحركة غير معروف.");
    const std::string reason(store::trimText(input.reason));
    if (reason.empty()) throw store::PosError("اكتب سبب الحركة.");
    // A correction quotes the original reason after its own, so it may run past the limit.
    if (!input.reversalOf) catalog::requireLength(reason, catalog::NOTE_MAX_CHARS, catalog::NOTE_TOO_LONG);
    // An absent category becomes an empty text, which is in neither list and so is stored as
    // OTHER_CATEGORY.
    const auto category = cashMoveCategory(input.kind, input.category.value_or(""));

    const auto id = store::newId();
    ctx.db.run(R"(INSERT INTO cash_moves (id, session_id, kind, amount, reason, user_id, created_at, category, source,
                  reversal_of) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?))",
               store::Params::array({id, *sessionId, input.kind, amount, reason, ctx.actor.id, store::ctxNow(ctx),
                                     category, input.source.value_or("counter"), textOrNull(input.reversalOf)}));

    // The journal takes the reason as it was given, while the row holds it trimmed. Source is
    // journaled only when supplied, though the row then says "counter".
    nlohmann::json payload = {
        {"kind", input.kind}, {"amount", amount}, {"reason", input.reason}, {"category", category}};
    if (input.source) payload["source"] = *input.source;
    if (input.reversalOf) payload["reversalOf"] = *input.reversalOf;
    store::appendJournal(ctx, "cash_move", id, payload);
    return id;
  });
}

}  // namespace qasirola::accounts
