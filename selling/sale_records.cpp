/*
 * Writes the database rows of sales and returns from records their callers have already worked
 * out. insertSaleRows stores a sale, its lines and its payments, and touches nothing else;
 * writeReturnRows also updates the original sale and its lines and appends the journal entry.
 * Neither checks amounts or opens a transaction, so the caller validates first and wraps the call
 * together with its own stock and ledger writes.
 */
#include "selling/sale_records.h"

#include "store/clock.h"
#include "store/journal.h"

namespace qasirola::selling {

using store::Params;
using store::Value;

namespace {

// Missing and empty text are both stored as NULL, so a query has one case to test for.
Value textOrNull(const std::optional<std::string>& text) {
  return text && !text->empty() ? Value(*text) : Value(nullptr);
}

}  // namespace

void insertSaleRows(store::Database& db, const SaleRecord& sale, const PricedCart& cart,
                    const std::vector<std::pair<std::string, std::int64_t>>& payments) {
  // The values are bound by position: a new column needs its placeholder and its value at the same
  // place in all three lists. The status is a literal, so the placeholder for `note` follows it
  // directly.
  db.run(R"(INSERT INTO sales (id, number, created_at, user_id, session_id, customer_id, customer_name, customer_phone,
              subtotal, discount, tax, total, cost_total, paid, change_due, credit, status, note, channel,
              delivery_fee, remote_order_id)
            VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'completed', ?, ?, ?, ?))",
         Params::array({sale.id, sale.number, sale.createdAt, sale.userId, sale.sessionId, sale.customerId,
                        sale.customerName, sale.customerPhone, cart.subtotal, cart.discount, cart.tax, cart.total,
                        cart.costTotal, sale.paid, sale.changeDue, sale.credit, sale.note, sale.channel,
                        sale.deliveryFee, sale.remoteOrderId}));

  for (const auto& line : cart.lines) {
    db.run(R"(INSERT INTO sale_lines (id, sale_id, product_id, color_id, size_id, name, qty, unit_price, unit_cost,
                line_discount, cart_discount, tax_rate, tax, total)
              VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))",
           Params::array({store::newId(), sale.id, line.productId, textOrNull(line.colorId), textOrNull(line.sizeId),
                          line.name, line.qty, line.unitPrice, line.unitCost, line.lineDiscount, line.cartDiscount,
                          line.taxRate, line.tax, line.total}));
  }

  for (const auto& [method, amount] : payments) {
    // Callers can pass a fixed list of methods; those that were not used leave no row.
    if (amount <= 0) continue;
    db.run("INSERT INTO sale_payments (id, sale_id, method, amount) VALUES (?, ?, ?, ?)",
           Params::array({store::newId(), sale.id, method, amount}));
  }
}

// The user comes from the context, not from the record.
void writeReturnRows(const store::DomainContext& ctx, const ReturnRecord& record) {
  auto& db = ctx.db;
  db.run(R"(INSERT INTO returns (id, number, sale_id, created_at, user_id, session_id, total, cost_total, refund_method,
              reason, restock) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))",
         Params::array({record.id, record.number, record.saleId, record.createdAt, ctx.actor.id, record.sessionId,
                        record.total, record.costTotal, record.method, record.reason, record.restock ? 1 : 0}));
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& line : record.lines) {
    // Added to the stored count instead of replacing it: a line with 1 unit returned that takes
    // back 2 more ends at 3. A later return works out its share from this count.
    db.run("UPDATE sale_lines SET returned_qty = returned_qty + ? WHERE id = ?",
           Params::array({line.qty, line.saleLineId}));
    db.run("INSERT INTO return_lines (id, return_id, sale_line_id, qty, amount) VALUES (?, ?, ?, ?, ?)",
           Params::array({store::newId(), record.id, line.saleLineId, line.qty, line.amount}));
    rows.push_back({{"lineId", line.saleLineId}, {"qty", line.qty}, {"amount", line.amount}});
  }

  // Both uses of refunded_total on the right read the value before the update, so each adds the
  // amount once. For a total of 10000 with 4000 already refunded, 5000 more gives 9000 and
  // 'partially_refunded', while 6000 reaches 10000 and gives 'refunded'.
  db.run(R"(UPDATE sales SET refunded_total = refunded_total + :amount,
              status = CASE WHEN refunded_total + :amount >= total THEN 'refunded' ELSE 'partially_refunded' END
            WHERE id = :id)",
         Params{{"amount", record.total}, {"id", record.saleId}});

  store::appendJournal(ctx, "return", record.id,
                       {{"number", record.number},
                        {"saleId", record.saleId},
                        {"total", record.total},
                        {"method", record.method},
                        {"restock", record.restock},
                        {"rows", std::move(rows)}});
}

}  // namespace qasirola::selling
