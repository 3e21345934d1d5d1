/*
 * Posts a counter sale in one transaction: checkSale reads and refuses, writeSale then stores what
 * was established. CheckedSale carries the session, priced cart, tender, change and customer
 * details between the two, so the writing half decides nothing again. A refusal leaves as a
 * PosError, sometimes with a code beside its message, and rolls the transaction back. Inside
 * writeSale the sale's rows come first, then stock, then the customer's credit; the journal entry
 * is last because it is built from the stored sale.
 */
#include "selling/sale_posting.h"

#include "selling/sale_records.h"

#include <algorithm>
#include <cmath>

#include "access/permissions.h"
#include "accounts/customers.h"
#include "accounts/phone.h"
#include "accounts/sessions.h"
#include "catalog/amounts.h"
#include "catalog/money.h"
#include "catalog/text_limits.h"
#include "catalog/stock_ledger.h"
#include "store/clock.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/pos_error.h"
#include "store/settings.h"
#include "store/text.h"

namespace qasirola::selling {
namespace {

using store::Params;
using store::PosError;
using store::Value;

constexpr std::string_view BAD_PAYMENT = "مبلغ الدفع غير صالح.";

bool isCounterMethod(const std::string& method) {
  return method == "cash" || method == "card" || method == "transfer" || method == "credit";
}

// Permission is looked at before size: an actor without `discount` gets "forbidden" whatever the
// amount, and one who has it but needs approval for this cart gets "discount_limit" with the limit
// in the message.
void checkDiscount(const store::DomainContext& ctx, const PricedCart& cart) {
  if (cart.discount <= 0) return;
  if (!access::can(ctx, "discount")) throw PosError("ليست لديك صلاحية الخصم.", "forbidden");
  if (discountNeedsApproval(ctx, cart)) {
    const std::int64_t limit = cashierDiscountLimit(ctx.db);
    throw PosError("الخصم يتجاوز الحد المسموح للكاشير (" + store::percentText(limit) + "%).", "discount_limit");
  }
}

// What the customer hands over, by method, once every payment has been read.
struct Tender {
  // May exceed what is due, since change comes out of it; the other three are exact parts of the
  // total.
  std::int64_t cashHanded = 0;
  std::int64_t card = 0;
  std::int64_t transfer = 0;
  std::int64_t credit = 0;
  // Each part is within the money range, so the sum cannot overflow; readPayments bounds it.
  std::int64_t nonCash() const { return card + transfer + credit; }
};

// Payments of one method are added together: card 2000 and card 3000 give card = 5000. An empty
// list gives zeros, which checkSale accepts only when nothing is due.
Tender readPayments(const std::vector<PaymentInput>& payments) {
  Tender tender;
  for (const auto& payment : payments) {
    // Unknown methods have to stop here, because the selection below sends whatever it does not
    // recognise to credit.
    if (!isCounterMethod(payment.method)) throw PosError("طريقة دفع غير معروفة.");
    const auto centimes = catalog::requireWhole(payment.amount, 0, catalog::MONEY_MAX, BAD_PAYMENT);
    auto& sum = payment.method == "cash"       ? tender.cashHanded
                : payment.method == "card"     ? tender.card
                : payment.method == "transfer" ? tender.transfer
                                               : tender.credit;
    sum = catalog::addMoney(sum, centimes, BAD_PAYMENT);
  }
  // Everything handed over, change included, is one amount of money too.
  catalog::addMoney(tender.cashHanded, tender.nonCash(), BAD_PAYMENT);
  return tender;
}

Value textOrNull(const std::optional<std::string>& text) {
  return text && !text->empty() ? Value(*text) : Value(nullptr);
}

// Takes the line's quantity off the product, then the same quantity off each chosen variant. A
// line of 2 units with both a colour and a size makes three movements of -2, all referring to this
// sale.
void moveSaleStock(const store::DomainContext& ctx, const PricedLine& line, const std::string& saleId) {
  catalog::MovementRequest movement{.productId = line.productId,
                                    .delta = -line.qty,
                                    .kind = "sale",
                                    .refType = "sale",
                                    .refId = saleId,
                                    .unitCost = line.unitCost,
                                    .enforceAvailability = true};
  catalog::applyMovement(ctx, movement);
  for (const auto* option : {&line.colorId, &line.sizeId}) {
    if (!*option) continue;
    // The one request is reused, so the second variant replaces the first and every other field
    // stays the same.
    movement.variantId = **option;
    catalog::applyMovement(ctx, movement);
  }
}

// Everything the checks established, ready to be written.
struct CheckedSale {
  std::string sessionId;
  PricedCart cart;
  Tender tender;
  std::int64_t cashDue = 0;
  std::int64_t change = 0;
  Value customerId;
  Value customerName;
  Value customerPhone;
};

// Runs before anything is written. The cart is priced first because the discount, payment and
// credit checks all compare against its result.
CheckedSale checkSale(const store::DomainContext& ctx, const SaleRequest& request) {
  auto& db = ctx.db;
  CheckedSale sale;
  const auto sessionId = accounts::openSessionId(db);
  if (!sessionId) throw PosError("افتح الصندوق قبل البيع.", "no_session");
  sale.sessionId = *sessionId;

  sale.cart = priceCart(ctx, request.lines, request.cartDiscount);
  checkDiscount(ctx, sale.cart);

  sale.tender = readPayments(request.payments);
  if (request.note) catalog::requireLength(*request.note, catalog::NOTE_MAX_CHARS, catalog::NOTE_TOO_LONG);
  if (request.customerName) catalog::requireLength(*request.customerName, catalog::NAME_MAX_CHARS, catalog::NAME_TOO_LONG);
  if (request.customerPhone) catalog::requireLength(*request.customerPhone, catalog::CODE_MAX_CHARS, catalog::CODE_TOO_LONG);
  // Only cash can be overpaid, as change is handed back from cash alone. This also keeps cashDue
  // from going negative.
  if (sale.tender.nonCash() > sale.cart.total) throw PosError("مبلغ البطاقة/التحويل/الكريدي أكبر من المطلوب.");
  // For a total of 10000 with 3000 by card and 8000 in cash, cashDue is 7000 and the change 1000.
  sale.cashDue = sale.cart.total - sale.tender.nonCash();
  if (sale.tender.cashHanded < sale.cashDue) throw PosError("المبلغ المدفوع أقل من المطلوب.", "underpaid");
  sale.change = sale.tender.cashHanded - sale.cashDue;

  // An empty id counts as no customer, so the typed name and phone are used.
  const bool chosenCustomer = request.customerId && !request.customerId->empty();
  std::optional<store::Row> customer;
  // Read for cash sales too, because the name and phone are copied onto the sale. Being active and
  // within the limit matters only when credit is used.
  if (chosenCustomer) {
    customer = db.get("SELECT name, phone, balance, credit_limit, active FROM customers WHERE id = ?",
                      Params::array({*request.customerId}));
  }
  if (sale.tender.credit > 0) {
    if (!chosenCustomer) throw PosError("اختر الزبون للبيع بالكريدي.", "customer_required");
    if (!customer || (*customer)["active"] != 1) throw PosError("الزبون غير موجود.");
    // A limit of 0 or less sets no ceiling. With a limit of 50000 and a balance of 45000, 5000
    // more is accepted and 5001 refused.
    const auto limit = (*customer)["credit_limit"].get<std::int64_t>();
    // The balance may never leave the money range, limit or not.
    const auto balanceAfter = static_cast<__int128>((*customer)["balance"].get<std::int64_t>()) + sale.tender.credit;
    if ((limit > 0 && balanceAfter > limit) || balanceAfter > catalog::MONEY_MAX) {
      throw PosError("تجاوز سقف الكريدي للزبون " + (*customer)["name"].get<std::string>() + ".", "credit_limit");
    }
  }

  // The customer's name and phone as they were at the time of sale; a customer not in the list
  // keeps what was typed, cleaned (an unusable phone is dropped, not refused). An id that names no
  // customer fails on its foreign key when written.
  if (chosenCustomer) {
    sale.customerId = *request.customerId;
    sale.customerName = customer ? (*customer)["name"] : Value(nullptr);
    sale.customerPhone = customer ? (*customer)["phone"] : Value(nullptr);
  } else {
    sale.customerName = textOrNull(accounts::walkInName(request.customerName.value_or("")));
    sale.customerPhone = textOrNull(accounts::walkInPhone(request.customerPhone.value_or("")));
  }
  return sale;
}

// Needs the transaction postSale opens: it opens none itself, and a failure halfway must undo the
// rows already written.
PostedSale writeSale(const store::DomainContext& ctx, const SaleRequest& request, const CheckedSale& sale) {
  auto& db = ctx.db;
  const auto& cart = sale.cart;
  const auto& tender = sale.tender;
  const std::string now = store::ctxNow(ctx);
  PostedSale posted{store::newId(), store::nextCounter(db, "sale"), cart.total, sale.change, tender.credit, cart.discount};

  // `paid` includes the cash to be handed back, so paid minus changeDue equals the total: 11000 -
  // 1000 = 10000 in the example above.
  const SaleRecord record{.id = posted.id,
                          .number = posted.number,
                          .createdAt = now,
                          .userId = ctx.actor.id,
                          .sessionId = sale.sessionId,
                          .customerId = sale.customerId,
                          .customerName = sale.customerName,
                          .customerPhone = sale.customerPhone,
                          .note = textOrNull(request.note),
                          .paid = tender.nonCash() + tender.cashHanded,
                          .changeDue = sale.change,
                          .credit = tender.credit};
  // One row per method in a fixed order; cash records what the drawer keeps, not what was handed.
  insertSaleRows(db, record, cart,
                 {{"cash", sale.cashDue}, {"card", tender.card}, {"transfer", tender.transfer}, {"credit", tender.credit}});
  for (const auto& line : cart.lines) moveSaleStock(ctx, line, posted.id);

  // The ledger row and the balance change by the same amount, and must stay together for the
  // balance to match its ledger.
  if (tender.credit > 0) {
    db.run(R"(INSERT INTO customer_ledger (id, customer_id, kind, amount, ref_id, user_id, session_id, created_at)
              VALUES (?, ?, 'sale', ?, ?, ?, ?, ?))",
           Params::array({store::newId(), sale.customerId, tender.credit, posted.id, ctx.actor.id, sale.sessionId, now}));
    db.run("UPDATE customers SET balance = balance + ? WHERE id = ?", Params::array({tender.credit, sale.customerId}));
  }

  // saleDigestRecord reads the sale back from the database and its result is used unchecked, so
  // the rows have to exist by now.
  store::appendJournal(ctx, "sale", posted.id, *store::saleDigestRecord(db, posted.id));
  return posted;
}

}  // namespace

PostedSale postSale(const store::DomainContext& ctx, const SaleRequest& request) {
  // Refused before a transaction is opened.
  access::requirePermission(ctx, "sell");
  // The checks read inside the sale's own transaction (one transaction rather than one per read);
  // a refusal rolls back a transaction that has written nothing.
  return ctx.db.tx([&] {
    const CheckedSale sale = checkSale(ctx, request);
    return writeSale(ctx, request, sale);
  });
}

}  // namespace qasirola::selling
