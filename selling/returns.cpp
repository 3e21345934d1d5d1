/*
 * Decides who may refund and posts returns against a stored sale. postReturn checks the right, the
 * sale, the method, the open session and the quantities, then in one transaction has priceReturn
 * price the lines, restocks goods if asked, adjusts the customer's account for a credit refund and
 * hands the finished record to writeReturnRows. Amounts rest on refundShare, which keeps partial
 * returns adding up to exactly the line's total.
 */
#include "selling/returns.h"

#include <algorithm>

#include "access/permissions.h"
#include "accounts/sessions.h"
#include "catalog/amounts.h"
#include "catalog/stock_ledger.h"
#include "catalog/text_limits.h"
#include "selling/return_pricing.h"
#include "selling/sale_records.h"
#include "store/clock.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/pos_error.h"
#include "store/settings.h"

namespace qasirola::selling {
namespace {

using store::Params;
using store::PosError;
using store::Value;

// round(a / b) with halves upwards, for b > 0.
std::int64_t roundDiv(__int128 a, __int128 b) {
  // Computes floor((2a + b) / 2b) to stay in whole numbers. C++ division cuts towards zero, so a
  // negative inexact quotient is lowered by one: for -7 / 3, -11 / 6 gives -1, corrected to -2.
  const __int128 twice = 2 * a + b;
  const __int128 d = 2 * b;
  __int128 q = twice / d;
  if (twice % d != 0 && (twice < 0)) --q;
  return static_cast<std::int64_t>(q);
}

// A refund method outside these would be counted by no drawer and no report.
bool isRefundMethod(const std::string& method) {
  return method == "cash" || method == "card" || method == "transfer" || method == "credit";
}

constexpr std::string_view TOO_MANY = "الكمية المرجعة أكبر من المباعة.";

// Posts one movement for the product and one more for each option the line has. The same request
// is reused with variantId set, so the product's movement must go first, while variantId is still
// unset.
void restock(const store::DomainContext& ctx, const store::Row& saleLine, std::int64_t qty, const std::string& returnId) {
  catalog::MovementRequest movement{.productId = saleLine["product_id"].get<std::string>(),
                                    .delta = qty,
                                    .kind = "return",
                                    .refType = "return",
                                    .refId = returnId,
                                    .unitCost = saleLine["unit_cost"].get<std::int64_t>()};
  catalog::applyMovement(ctx, movement);
  for (const char* column : {"color_id", "size_id"}) {
    if (!saleLine[column].is_string()) continue;
    movement.variantId = saleLine[column].get<std::string>();
    catalog::applyMovement(ctx, movement);
  }
}

}  // namespace

bool mayRefund(const store::DomainContext& ctx) {
  if (access::can(ctx, "refund")) return true;
  // Without the permission, only the cashier role can be let in by the setting, and only by the
  // exact text "1".
  return ctx.actor.role == "cashier" && store::getSetting(ctx.db, "cashier_can_refund") == "1";
}

// Takes the rounded share after this return less the rounded share before it, so rounding never
// accumulates. A line of 1000 for 3 units, returned one by one, refunds 333, 334 and 333, which is
// 1000; rounding each unit alone would give 999.
std::int64_t refundShare(std::int64_t lineTotal, std::int64_t lineQty, std::int64_t returnedQty, std::int64_t qty) {
  if (lineQty <= 0) return 0;
  // The product is formed in 128 bits because a total times a quantity could exceed 64.
  return roundDiv(static_cast<__int128>(lineTotal) * (returnedQty + qty), lineQty) -
         roundDiv(static_cast<__int128>(lineTotal) * returnedQty, lineQty);
}

void requireRefundRight(const store::DomainContext& ctx) {
  if (!mayRefund(ctx)) throw PosError("ليست لديك صلاحية الإرجاع.", "forbidden");
}

PostedReturn postReturn(const store::DomainContext& ctx, const ReturnRequest& request) {
  auto& db = ctx.db;
  requireRefundRight(ctx);

  const auto sale = db.get("SELECT id, total, refunded_total, customer_id, channel FROM sales WHERE id = ?",
                           Params::array({request.saleId}));
  if (!sale) throw PosError("الفاتورة غير موجودة.");
  if ((*sale)["channel"] == "online") {
    throw PosError("طلب موقع: سجّل الإرجاع في المنصة، وسيصل الإرجاع إلى البرنامج تلقائياً.", "online_order");
  }
  if (!isRefundMethod(request.method)) throw PosError("طريقة دفع غير معروفة.");
  if (request.reason) catalog::requireLength(*request.reason, catalog::NOTE_MAX_CHARS, catalog::NOTE_TOO_LONG);
  // Looked up for every method, but only cash needs an open session; the others record null when
  // there is none.
  const auto sessionId = accounts::openSessionId(db);
  if (request.method == "cash" && !sessionId) throw PosError("افتح الصندوق لإرجاع المبلغ نقداً.");
  if (request.method == "credit" && (*sale)["customer_id"].is_null()) {
    throw PosError("لا يمكن الإرجاع على الكريدي لفاتورة بلا زبون.");
  }
  // priceReturn accepts a request without quantities and prices it at 0, so an empty return has to
  // be refused here.
  const bool anyQty = std::any_of(request.lines.begin(), request.lines.end(), [](const auto& line) { return line.qty > 0; });
  if (!anyQty) throw PosError("اختر الكميات المراد إرجاعها.");

  return db.tx([&] {
    const std::string now = store::ctxNow(ctx);
    // Pricing inside the transaction reads the returned quantities together with the writes that
    // depend on them. It also comes before nextCounter, so a refused line stops the return before
    // a number is drawn.
    const auto priced = priceReturn(ctx, request);
    PostedReturn posted{store::newId(), store::nextCounter(db, "return"), priced.total};
    ReturnRecord record{.id = posted.id,
                        .number = posted.number,
                        .saleId = request.saleId,
                        .createdAt = now,
                        .sessionId = sessionId ? Value(*sessionId) : Value(nullptr),
                        .total = posted.total,
                        .method = request.method,
                        .reason = request.reason && !request.reason->empty() ? Value(*request.reason) : Value(),
                        .restock = request.restock};
    for (const auto& line : priced.lines) {
      // Uses the unit cost stored on the sale line, so a later change of the product's cost does
      // not alter what the return takes back.
      record.costTotal = catalog::addMoney(
          record.costTotal, catalog::multiplyMoney(line.saleLine["unit_cost"].get<std::int64_t>(), line.qty, TOO_MANY),
          TOO_MANY);
      if (request.restock) restock(ctx, line.saleLine, line.qty, posted.id);
      record.lines.push_back({line.saleLineId, line.qty, line.amount});
    }
    // Goods that do not come back keep their cost in the sale.
    if (!request.restock) record.costTotal = 0;

    if (request.method == "credit") {
      const auto customerId = (*sale)["customer_id"];
      // The ledger entry and the balance must move by the same amount: a return of 3000 adds an
      // entry of -3000 and takes 3000 off the balance.
      db.run(R"(INSERT INTO customer_ledger (id, customer_id, kind, amount, ref_id, user_id, session_id, created_at)
                VALUES (?, ?, 'return', ?, ?, ?, ?, ?))",
             Params::array({store::newId(), customerId, -posted.total, posted.id, ctx.actor.id, record.sessionId, now}));
      db.run("UPDATE customers SET balance = balance - ? WHERE id = ?", Params::array({posted.total, customerId}));
    }

    // Comes last because the record's lines and cost are complete only now.
    writeReturnRows(ctx, record);
    return posted;
  });
}

}  // namespace qasirola::selling
