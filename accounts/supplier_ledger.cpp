/*
 * Lists a supplier's ledger and records payments that reduce what the shop owes him.
 * recordSupplierPayment checks the input against the supplier's row, writes the ledger entry,
 * takes cash from the drawer where that applies and journals the payment, all in one transaction
 * so that debt, drawer and journal stay in step.
 */
#include "accounts/supplier_ledger.h"

#include "access/permissions.h"
#include "accounts/account_ledger.h"
#include "catalog/amounts.h"
#include "catalog/text_limits.h"
#include "store/clock.h"
#include "store/journal.h"
#include "store/pos_error.h"

namespace qasirola::accounts {

std::vector<store::Row> supplierLedger(const store::DomainContext& ctx, std::string_view supplierId) {
  return ledgerRows(ctx, SUPPLIER_LEDGER, supplierId);
}

void writeSupplierCashOut(const store::DomainContext& ctx, std::string_view sessionId, std::int64_t amount,
                          std::string_view reason) {
  // The kind 'out' gives the direction, so recordSupplierPayment passes the amount positive here,
  // while its ledger row carries it negated.
  ctx.db.run(R"(INSERT INTO cash_moves (id, session_id, kind, amount, reason, user_id, created_at, category, source)
                VALUES (?, ?, 'out', ?, ?, ?, ?, 'أداء مورد', 'counter'))",
             store::Params::array({store::newId(), sessionId, amount, reason, ctx.actor.id, store::ctxNow(ctx)}));
}

void recordSupplierPayment(const store::DomainContext& ctx, const SupplierPaymentInput& input) {
  access::requirePermission(ctx, "suppliers");
  ctx.db.tx([&] {
    const auto supplier =
        ctx.db.get("SELECT name, balance FROM suppliers WHERE id = ?", store::Params::array({input.supplierId}));
    if (!supplier) throw store::PosError("المورد غير موجود.");
    const auto amount = catalog::requireWhole(input.amount, 1, catalog::MONEY_MAX, "المبلغ غير صالح.");
    // Paying the exact balance is allowed: with 30000 owed, 30000 passes and 30001 is refused.
    // With nothing owed no payment passes, since the smallest amount is 1.
    if (amount > (*supplier)["balance"].get<std::int64_t>()) {
      throw store::PosError("المبلغ أكبر من الدين المستحق للمورد.");
    }
    if (!isDirectPaymentMethod(input.method)) throw store::PosError("طريقة دفع غير معروفة.");
    if (input.note) catalog::requireLength(*input.note, catalog::NOTE_MAX_CHARS, catalog::NOTE_TOO_LONG);

    // A positive balance is the shop's debt, hence the minus: paying 12000 of 30000 adds -12000
    // and leaves 18000.
    const auto id = writeLedgerRow(ctx, SUPPLIER_LEDGER,
                                   {.accountId = input.supplierId,
                                    .kind = "payment",
                                    .amount = -amount,
                                    .method = input.method,
                                    .note = input.note,
                                    .sessionId = input.sessionId});
    // Card and transfer payments take nothing from the drawer. Cash without a session id still
    // lowers the debt but writes no cash move.
    if (input.method == "cash" && input.sessionId && !input.sessionId->empty()) {
      writeSupplierCashOut(ctx, *input.sessionId, amount,
                           "دفعة للمورد " + (*supplier)["name"].get<std::string>());
    }

    nlohmann::json payload = {{"supplierId", input.supplierId}, {"amount", amount}, {"method", input.method}};
    if (input.note) payload["note"] = *input.note;
    if (input.sessionId) payload["sessionId"] = *input.sessionId;
    store::appendJournal(ctx, "supplier_payment", id, payload);
  });
}

}  // namespace qasirola::accounts
