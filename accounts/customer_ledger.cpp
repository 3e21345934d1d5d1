#include "accounts/customer_ledger.h"

#include "access/permissions.h"
#include "accounts/values.h"
#include "catalog/amounts.h"
#include "catalog/text_limits.h"
#include "store/clock.h"
#include "store/journal.h"
#include "store/pos_error.h"

namespace qasirola::accounts {

std::vector<store::Row> customerLedger(const store::DomainContext& ctx, std::string_view customerId) {
  return ctx.db.all(R"(
SELECT id, kind, amount, method, ref_id, note, created_at
FROM customer_ledger
WHERE customer_id = ?
ORDER BY created_at DESC, rowid DESC
LIMIT 500
)",
                    store::Params::array({customerId}));
}

void recordCustomerPayment(const store::DomainContext& ctx, const CustomerPaymentInput& input) {
  access::requirePermission(ctx, "customers");
  ctx.db.tx([&] {
    const auto balance =
        ctx.db.value("SELECT balance FROM customers WHERE id = ?", store::Params::array({input.customerId}));
    if (balance.is_null()) throw store::PosError("الزبون غير موجود.");
    const auto amount = catalog::requireWhole(input.amount, 1, catalog::MONEY_MAX, "المبلغ غير صالح.");
    if (amount > balance.get<std::int64_t>()) throw store::PosError("المبلغ أكبر من دين الزبون.");
    if (input.method != "cash" && input.method != "card" && input.method != "transfer") {
      throw store::PosError("طريقة دفع غير معروفة.");
    }
    if (input.note) catalog::requireLength(*input.note, catalog::NOTE_MAX_CHARS, catalog::NOTE_TOO_LONG);

    const auto id = store::newId();
    ctx.db.run(R"(INSERT INTO customer_ledger (id, customer_id, kind, amount, method, ref_id, note, user_id, session_id,
                  created_at) VALUES (?, ?, 'payment', ?, ?, NULL, ?, ?, ?, ?))",
               store::Params::array({id, input.customerId, -amount, input.method, textOrNull(input.note), ctx.actor.id,
                                     textOrNull(input.sessionId), store::ctxNow(ctx)}));
    ctx.db.run("UPDATE customers SET balance = balance - ? WHERE id = ?",
               store::Params::array({amount, input.customerId}));

    nlohmann::json payload = {{"customerId", input.customerId}, {"amount", amount}, {"method", input.method}};
    if (input.note) payload["note"] = *input.note;
    if (input.sessionId) payload["sessionId"] = *input.sessionId;
    store::appendJournal(ctx, "customer_payment", id, payload);
  });
}

}  // namespace qasirola::accounts
