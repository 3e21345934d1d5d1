/*
 * Reads a customer's account and takes payments against what the customer owes. Both go through
 * the ledger code that purchases use for suppliers, with CUSTOMER_LEDGER selecting the customer
 * side. A payment is checked against the current balance, written as a ledger row and journaled
 * under that row's id, all in one transaction.
 */
#include "accounts/customer_ledger.h"

#include "access/permissions.h"
#include "accounts/account_ledger.h"
#include "catalog/amounts.h"
#include "catalog/text_limits.h"
#include "store/journal.h"
#include "store/pos_error.h"

namespace qasirola::accounts {

std::vector<store::Row> customerLedger(const store::DomainContext& ctx, std::string_view customerId) {
  return ledgerRows(ctx, CUSTOMER_LEDGER, customerId);
}

void recordCustomerPayment(const store::DomainContext& ctx, const CustomerPaymentInput& input) {
  access::requirePermission(ctx, "customers");
  ctx.db.tx([&] {
    // Read inside the transaction, so the limit below is checked against the balance that the
    // payment then lowers.
    const auto balance =
        ctx.db.value("SELECT balance FROM customers WHERE id = ?", store::Params::array({input.customerId}));
    if (balance.is_null()) throw store::PosError("الزبون غير موجود.");
    const auto amount = catalog::requireWhole(input.amount, 1, catalog::MONEY_MAX, "المبلغ غير صالح.");
    // With a debt of 20000, a payment of 20000 settles it and 20001 is refused. As the least
    // payment is 1, a customer who owes nothing cannot pay.
    if (amount > balance.get<std::int64_t>()) throw store::PosError("المبلغ أكبر من دين الزبون.");
    if (!isDirectPaymentMethod(input.method)) throw store::PosError("طريقة دفع غير معروفة.");
    if (input.note) catalog::requireLength(*input.note, catalog::NOTE_MAX_CHARS, catalog::NOTE_TOO_LONG);

    const auto id = writeLedgerRow(ctx, CUSTOMER_LEDGER,
                                   {.accountId = input.customerId,
                                    .kind = "payment",
                                    .amount = -amount,
                                    .method = input.method,
                                    .note = input.note,
                                    .sessionId = input.sessionId});

    // The journal keeps the amount positive, whereas the ledger row above holds it negated.
    nlohmann::json payload = {{"customerId", input.customerId}, {"amount", amount}, {"method", input.method}};
    if (input.note) payload["note"] = *input.note;
    if (input.sessionId) payload["sessionId"] = *input.sessionId;
    store::appendJournal(ctx, "customer_payment", id, payload);
  });
}

}  // namespace qasirola::accounts
