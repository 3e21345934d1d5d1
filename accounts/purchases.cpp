/*
 * Posts a purchase of goods and lists a supplier's past ones. postPurchase checks every line and
 * adds up the total first, then in one transaction writes the purchase, receives each line, books
 * the supplier's debt and payment, takes cash from the drawer and journals the result. receiveLine
 * does the stock side: new average cost, purchase line and stock movements. An error at any line
 * throws out of the whole transaction, so lines are not received by halves.
 */
#include "accounts/purchases.h"

#include <algorithm>
#include <cstdint>

#include "access/permissions.h"
#include "accounts/account_ledger.h"
#include "accounts/supplier_ledger.h"
#include "accounts/values.h"
#include "catalog/amounts.h"
#include "catalog/stock_ledger.h"
#include "catalog/text_limits.h"
#include "store/clock.h"
#include "store/journal.h"
#include "store/pos_error.h"
#include "store/settings.h"

namespace qasirola::accounts {
namespace {

using store::Params;

constexpr std::string_view BAD_QTY = "كمية الشراء غير صالحة.";
constexpr std::string_view BAD_COST = "ثمن الشراء غير صالح.";

// A line whose numbers have passed their checks. It points into the caller's PurchaseInput, which
// must outlive it; postPurchase uses these only while its input is alive.
struct CheckedLine {
  const PurchaseLineInput* input;
  std::int64_t qty;
  std::int64_t unitCost;
  std::int64_t total;
};

// round(a ÷ b) with halves upwards, for b > 0 and any sign of a.
std::int64_t roundedQuotient(__int128 a, __int128 b) {
  // Adding half of b and rounding down is the same as rounding to nearest: 7 ÷ 2 gives (14 + 2) /
  // 4 = 4.
  __int128 twice = 2 * a + b;
  __int128 quotient = twice / (2 * b);
  // Integer division cuts towards zero, so an inexact negative result needs one less to round
  // down: -5 ÷ 3 gives -7 / 6 = -1, then -2.
  if (twice % (2 * b) != 0 && twice < 0) --quotient;
  return static_cast<std::int64_t>(quotient);
}

// The product's new cost after receiving `line`: averaged over the product's own quantity (never a
// variant's), a negative quantity or an untracked product counting as none in stock. Wide
// arithmetic, since a large stock times a large cost passes 64 bits.
std::int64_t averagedCost(std::int64_t held, std::int64_t cost, const CheckedLine& line) {
  const __int128 inStock = std::max<std::int64_t>(held, 0);
  // With 10 held at 500 and 5 received at 800, the cost becomes (5000 + 4000) / 15 = 600. With -3
  // held the stock counts as 0 and the cost is simply 800. The divisor cannot be zero, as a
  // checked qty is at least 1.
  return roundedQuotient(inStock * cost + static_cast<__int128>(line.qty) * line.unitCost, inStock + line.qty);
}

void receiveLine(const store::DomainContext& ctx, const std::string& purchaseId, const CheckedLine& line,
                 const std::string& now) {
  auto& db = ctx.db;
  const auto& input = *line.input;
  const auto product = db.get("SELECT cost, track_stock FROM products WHERE id = ?", Params::array({input.productId}));
  if (!product) throw store::PosError("المنتج غير موجود.");
  // Must be read before applyMovement adds this line, or the received units would weigh twice in
  // the average. When two lines carry the same product, the second averages from the cost that the
  // first has just written.
  const std::int64_t held = (*product)["track_stock"] == 1 ? catalog::stockQty(db, input.productId, std::nullopt) : 0;
  db.run("UPDATE products SET cost = ?, updated_at = ? WHERE id = ?",
         Params::array({averagedCost(held, (*product)["cost"].get<std::int64_t>(), line), now, input.productId}));

  db.run(R"(INSERT INTO purchase_lines (id, purchase_id, product_id, variant_id, qty, unit_cost, total)
            VALUES (?, ?, ?, ?, ?, ?, ?))",
         Params::array({store::newId(), purchaseId, input.productId, textOrNull(input.variantId), line.qty,
                        line.unitCost, line.total}));

  catalog::MovementRequest movement{.productId = input.productId,
                                    .delta = line.qty,
                                    .kind = "purchase",
                                    .refType = "purchase",
                                    .refId = purchaseId,
                                    .unitCost = line.unitCost};
  // The first movement has no variant and raises the product's own quantity, the one averagedCost
  // relies on. For a variant, the same request is then sent again with variantId set, so both
  // quantities rise by qty.
  catalog::applyMovement(ctx, movement);
  if (input.variantId && !input.variantId->empty()) {
    movement.variantId = input.variantId;
    catalog::applyMovement(ctx, movement);
  }
}

// Journals the checked numbers, not the JSON values they came from.
nlohmann::json journalLines(const std::vector<CheckedLine>& lines) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& line : lines) {
    list.push_back({{"productId", line.input->productId},
                    {"variantId", textOrNull(line.input->variantId)},
                    {"qty", line.qty},
                    {"unitCost", line.unitCost}});
  }
  return list;
}

}  // namespace

std::string postPurchase(const store::DomainContext& ctx, const PurchaseInput& input) {
  access::requirePermission(ctx, "purchases");
  if (input.lines.empty()) throw store::PosError("أضف منتجاً واحداً على الأقل.");

  std::vector<CheckedLine> lines;
  lines.reserve(input.lines.size());
  std::int64_t total = 0;
  // All lines are checked before the transaction opens. Products and sums use the money helpers
  // instead of plain operators, with BAD_COST as their error: 3 at 1200 and 2 at 500 make 3600,
  // then 4600.
  for (const auto& line : input.lines) {
    const auto qty = catalog::requireWhole(line.qty, 1, catalog::STOCK_QTY_MAX, BAD_QTY);
    const auto unitCost = catalog::requireWhole(line.unitCost, 0, catalog::MONEY_MAX, BAD_COST);
    const auto lineTotal = catalog::multiplyMoney(qty, unitCost, BAD_COST);
    total = catalog::addMoney(total, lineTotal, BAD_COST);
    lines.push_back({&line, qty, unitCost, lineTotal});
  }

  // A null paid means paid in full. Otherwise it may run from 0 to the total, so paying more than
  // the purchase costs is refused.
  const auto paid = input.paid.is_null() ? total : catalog::requireWhole(input.paid, 0, total, "المبلغ المدفوع غير صالح.");
  const bool hasSupplier = input.supplierId && !input.supplierId->empty();
  // The unpaid rest can only be kept as a debt in a supplier's ledger, so a purchase without a
  // supplier must be fully paid.
  if (paid < total && !hasSupplier) throw store::PosError("اختر المورد لتسجيل الباقي ديناً عليه.");
  if (!isDirectPaymentMethod(input.method)) throw store::PosError("طريقة دفع غير معروفة.");
  if (input.reference) catalog::requireLength(*input.reference, catalog::NOTE_MAX_CHARS, catalog::NOTE_TOO_LONG);
  if (input.note) catalog::requireLength(*input.note, catalog::NOTE_MAX_CHARS, catalog::NOTE_TOO_LONG);

  return ctx.db.tx([&] {
    auto& db = ctx.db;
    if (hasSupplier && db.value("SELECT 1 FROM suppliers WHERE id = ?", Params::array({*input.supplierId})).is_null()) {
      throw store::PosError("المورد غير موجود.");
    }
    const std::string id = store::newId();
    const std::int64_t number = store::nextCounter(db, "purchase");
    // Taken once, so the purchase and every product it updates carry the same time.
    const std::string now = store::ctxNow(ctx);
    db.run(R"(INSERT INTO purchases (id, number, supplier_id, created_at, user_id, total, paid, reference, note)
              VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?))",
           Params::array({id, number, hasSupplier ? store::Value(*input.supplierId) : store::Value(), now,
                          ctx.actor.id, total, paid, textOrNull(input.reference), textOrNull(input.note)}));

    for (const auto& line : lines) receiveLine(ctx, id, line, now);

    if (hasSupplier) {
      // The full total is booked as debt and the payment as a separate negative row. For 4600 with
      // 3000 paid the rows are +4600 and -3000, leaving 1600 owed. Nothing paid means no payment
      // row.
      writeLedgerRow(ctx, SUPPLIER_LEDGER,
                     {.accountId = *input.supplierId, .kind = "purchase", .amount = total, .refId = id,
                      .sessionId = input.sessionId});
      if (paid > 0) {
        writeLedgerRow(ctx, SUPPLIER_LEDGER,
                       {.accountId = *input.supplierId,
                        .kind = "payment",
                        .amount = -paid,
                        .method = input.method,
                        .refId = id,
                        .sessionId = input.sessionId});
      }
    }
    // Outside the supplier branch on purpose: cash leaves the drawer even when no supplier is
    // named. Card, transfer, or a missing session id writes no cash-out.
    if (paid > 0 && input.method == "cash" && input.sessionId && !input.sessionId->empty()) {
      writeSupplierCashOut(ctx, *input.sessionId, paid, "شراء رقم " + std::to_string(number));
    }

    store::appendJournal(ctx, "purchase", id,
                         {{"number", number}, {"total", total}, {"paid", paid}, {"lines", journalLines(lines)}});
    return id;
  });
}

std::vector<store::Row> supplierPurchases(const store::DomainContext& ctx, std::string_view supplierId) {
  // Returns purchase headers without their lines, at most the 100 latest. The number decides the
  // order of purchases made at the same instant.
  return ctx.db.all(R"(
SELECT id, number, created_at, total, paid
FROM purchases
WHERE supplier_id = ?
ORDER BY created_at DESC, number DESC
LIMIT 100
)",
                    Params::array({supplierId}));
}

}  // namespace qasirola::accounts
