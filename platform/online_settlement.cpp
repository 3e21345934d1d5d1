/*
 * Clears the balances of chosen online orders in one batch. The preview and the real settlement
 * share one check, which loads the orders, sums their balances and derives the fee, so both arrive
 * at the same figures. Only the real settlement then demands an open session for cash and the
 * expense permission for a fee, before its transaction writes the settlement rows, the zeroed
 * balances, the fee and the journal entry together.
 */
#include <set>

#include "access/permissions.h"
#include "accounts/expenses.h"
#include "accounts/sessions.h"
#include "catalog/amounts.h"
#include "catalog/text_limits.h"
#include "platform/online_orders.h"
#include "store/clock.h"
#include "store/journal.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::platform {
namespace {

using store::Params;
using store::PosError;
using store::Value;

constexpr const char* BAD_AMOUNT = "المبلغ غير صالح.";

// What a settlement of the chosen orders clears, checked and not yet written.
struct CheckedSettlement {
  std::vector<store::Row> orders;
  // Can be negative, when the chosen orders add up to money the shop must pay back.
  std::int64_t due = 0;
  std::int64_t received = 0;
  std::int64_t fee = 0;
};

CheckedSettlement checkSettlement(const store::DomainContext& ctx, const SettlementRequest& request) {
  access::requirePermission(ctx, "cash_moves");
  CheckedSettlement checked;
  std::set<std::string> seen;
  for (const auto& id : request.ids) {
    // A repeated id is skipped, so its balance isn't counted or settled twice.
    if (!seen.insert(id).second) continue;
    auto order = ctx.db.get("SELECT id, remote_order_id, balance FROM online_orders WHERE id = ?", Params::array({id}));
    if (!order) throw PosError("الطلب غير موجود.");
    if ((*order)["balance"] == 0) {
      throw PosError("الطلب #" + std::to_string((*order)["remote_order_id"].get<std::int64_t>()) + " مسوّى من قبل.");
    }
    // Signs may mix: balances of 12000 and -3000 make 9000 due.
    checked.due = catalog::addMoney(checked.due, (*order)["balance"].get<std::int64_t>(), BAD_AMOUNT);
    checked.orders.push_back(std::move(*order));
  }
  if (checked.orders.empty()) throw PosError("اختر طلباً واحداً على الأقل.");

  checked.received = request.received.value_or(checked.due);
  // Tested before the range checks, so an unreadable amount gets its own message.
  if (checked.received == catalog::UNREADABLE_NUMBER) throw PosError(BAD_AMOUNT);
  // Only a positive sum leaves room for a fee: 12000 due and 11500 received make a fee of 500. For
  // a sum of 0 or less the amount must match exactly, so -3000 due accepts only -3000.
  if (checked.due > 0) {
    if (checked.received < 0 || checked.received > checked.due) {
      throw PosError("المبلغ المحصل أكبر من المستحق أو غير صالح.");
    }
    checked.fee = checked.due - checked.received;
  } else if (checked.received != checked.due) {
    throw PosError("مبلغ الإرجاع يجب أن يساوي المستحق.");
  }
  return checked;
}

}  // namespace

void to_json(nlohmann::json& out, const SettlementResult& result) {
  out = {{"batchId", result.batchId},
         {"balance", result.balance},
         {"received", result.received},
         {"fee", result.fee},
         {"count", result.count}};
}

void to_json(nlohmann::json& out, const SettlementPreview& preview) {
  out = {{"count", preview.count},
         {"due", preview.due},
         {"received", preview.received},
         {"fee", preview.fee},
         {"sessionOpen", preview.sessionOpen}};
}

SettlementPreview previewOnlineSettlement(const store::DomainContext& ctx, const SettlementRequest& request) {
  SettlementPreview preview;
  // The session is reported, not required, so figures can be shown while none is open.
  preview.sessionOpen = accounts::openSessionId(ctx.db).has_value();
  // Nothing chosen yet: the screen's figure shows nothing rather than a refusal.
  if (request.ids.empty()) {
    // This path returns before checkSettlement, which would otherwise test the permission.
    access::requirePermission(ctx, "cash_moves");
    return preview;
  }
  const auto checked = checkSettlement(ctx, request);
  preview.count = static_cast<int>(checked.orders.size());
  preview.due = checked.due;
  preview.received = checked.received;
  preview.fee = checked.fee;
  return preview;
}

SettlementResult settleOnlineOrders(const store::DomainContext& ctx, const SettlementRequest& request) {
  auto& db = ctx.db;
  if (request.method != "cash" && request.method != "transfer") throw PosError("اختر طريقة التحصيل.");
  const std::string note(store::trimText(request.note.value_or("")));
  catalog::requireLength(note, catalog::NOTE_MAX_CHARS, catalog::NOTE_TOO_LONG);
  const auto checked = checkSettlement(ctx, request);
  const auto sessionId = accounts::openSessionId(db);
  if (request.method == "cash" && !sessionId) throw PosError("افتح الصندوق لتسجيل المبلغ نقداً.");
  // Tested before the transaction, so a user who may not record expenses is refused with nothing
  // written.
  if (checked.fee > 0) access::requirePermission(ctx, "expenses");

  // The batch id is made once here and shared by the settlement rows and the journal entry.
  SettlementResult result{store::newId(), checked.due, checked.received, checked.fee,
                          static_cast<int>(checked.orders.size())};
  return db.tx([&] {
    const std::string now = store::ctxNow(ctx);
    // Null for a transfer, even when a session is open; for cash the check above has ensured an
    // id.
    const Value session = request.method == "cash" ? Value(*sessionId) : Value();
    nlohmann::json ids = nlohmann::json::array();
    for (const auto& order : checked.orders) {
      // Each row holds the order's whole balance, not a share of what was received; the shortfall
      // is recorded once, as the expense below.
      db.run(R"(INSERT INTO online_settlements (id, online_order_id, batch_id, amount, method, session_id, user_id, note,
                  created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?))",
             Params::array({store::newId(), order["id"], result.batchId, order["balance"], request.method, session,
                            ctx.actor.id, note.empty() ? Value() : Value(note), now}));
      db.run("UPDATE online_orders SET balance = 0, settled_at = ? WHERE id = ?", Params::array({now, order["id"]}));
      ids.push_back(order["id"]);
    }
    if (checked.fee > 0) {
      // The fee takes the settlement's method: 12000 cleared less a 500 expense leaves the 11500
      // received.
      accounts::recordExpense(ctx, {.category = "نقل",
                                    .amount = checked.fee,
                                    .method = request.method,
                                    .note = "عمولة شركة التوصيل — " + std::to_string(result.count) + " طلب موقع"});
    }
    store::appendJournal(ctx, "online_settlement", result.batchId,
                         {{"ids", std::move(ids)},
                          {"balance", checked.due},
                          {"received", checked.received},
                          {"fee", checked.fee},
                          {"method", request.method}});
    return result;
  });
}

}  // namespace qasirola::platform
