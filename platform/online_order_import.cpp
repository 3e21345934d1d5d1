/*
 * Turns a delivered platform order into a local sale with its online order row and journal
 * entries. The order is first priced completely from its items and the local products; any refusal
 * there throws before a row is written. One transaction then writes the sale, the order and the
 * journal. Pricing keeps one balance throughout: goods after discounts plus the delivery fee equal
 * the order total. Number and cycle make the import repeatable, since a pair already recorded is
 * skipped.
 */
#include <algorithm>

#include "catalog/amounts.h"
#include "catalog/money.h"
#include "catalog/text_limits.h"
#include "platform/online_order_fields.h"
#include "platform/online_orders.h"
#include "platform/remote_values.h"
#include "selling/sale_records.h"
#include "store/clock.h"
#include "store/journal.h"
#include "store/pos_error.h"
#include "store/settings.h"

namespace qasirola::platform {
namespace {

using store::Params;
using store::PosError;
using store::Value;

constexpr const char* BAD_AMOUNT = "مبلغ غير صالح في الطلب.";
constexpr const char* BAD_QTY = "كمية غير صالحة في الطلب.";
// Pieces of one line: far above any parcel, far below what the money range could not multiply.
constexpr std::int64_t LINE_QTY_MAX = 100'000;
constexpr std::size_t NAME_CHARS = 100;
constexpr std::size_t PHONE_CHARS = 30;
constexpr std::size_t CITY_CHARS = 80;
constexpr std::size_t ADDRESS_CHARS = 300;

// A money member in centimes, at least 0; `absent` when it is missing.
std::int64_t moneyMember(const nlohmann::json& record, const char* key, std::int64_t absent) {
  const auto& value = member(record, key);
  if (value.is_null()) return absent;
  const auto centimes = moneyOf(value);
  if (!centimes) throw PosError(BAD_AMOUNT);
  // A negative amount is raised to 0, whereas an unreadable one refuses the order.
  return std::max<std::int64_t>(*centimes, 0);
}

// The product as the platform named it, for the message; whatever it sent, kept short.
std::string productLabel(const nlohmann::json& value) {
  if (value.is_null()) return {};
  // A value that is not text is shown as its JSON, so the message can still name what arrived.
  return std::string(catalog::cutText(value.is_string() ? value.get<std::string>() : value.dump(), 40));
}

// The local variant of one kind that the platform's id names for this product; none when the id
// is empty or matches nothing here.
std::optional<store::Row> variantOf(store::Database& db, const std::string& productId, const char* kind,
                                    const nlohmann::json& remoteId) {
  const auto id = remoteIdOf(remoteId);
  if (!id) return std::nullopt;
  return db.get("SELECT id, name FROM variants WHERE kind = ? AND remote_id = ? AND product_id = ?",
                Params::array({kind, *id, productId}));
}

// Builds one sale line: identity, cost and tax rate come from the local product, quantity and
// prices from the order. The cart discount and tax are filled in later by priceOrder, which needs
// all the lines first.
selling::PricedLine lineOf(store::Database& db, const nlohmann::json& item) {
  const auto& productRef = member(item, "product_id");
  const auto remoteProduct = remoteIdOf(productRef);
  const auto product = remoteProduct ? db.get("SELECT id, name, cost, tax_rate FROM products WHERE remote_id = ?",
                                              Params::array({*remoteProduct}))
                                     : std::nullopt;
  // One unknown product refuses the whole order, so no partial sale is recorded and the order can
  // be imported once the product has arrived.
  if (!product) {
    throw PosError("المنتج #" + productLabel(productRef) + " لم يصل بعد إلى البرنامج (انتظر مزامنة المنتجات).");
  }

  selling::PricedLine line;
  line.productId = (*product)["id"].get<std::string>();
  line.name = (*product)["name"].get<std::string>();
  // A variant that is not found does not refuse the line; it is sold as the plain product. Found
  // ones extend the name, as in "Shirt · Red · M".
  if (auto color = variantOf(db, line.productId, "color", member(item, "color_variant_id"))) {
    line.colorId = (*color)["id"].get<std::string>();
    line.name += " · " + (*color)["name"].get<std::string>();
  }
  if (auto size = variantOf(db, line.productId, "size", member(item, "size_variant_id"))) {
    line.sizeId = (*size)["id"].get<std::string>();
    line.name += " · " + (*size)["name"].get<std::string>();
  }

  const auto qty = catalog::wholeIn(member(item, "quantity"), 1, LINE_QTY_MAX);
  if (!qty) throw PosError(BAD_QTY);
  line.qty = *qty;
  line.total = moneyMember(item, "line_total", 0);
  // The list price falls back to the unit price, then to 0. Both are read in any case, so an
  // unreadable unit price refuses the order even beside a good list price.
  line.unitPrice = moneyMember(item, "list_price", moneyMember(item, "unit_price", 0));
  // A list price below what was paid would show a negative discount: the paid price stands instead.
  if (catalog::multiplyMoney(line.unitPrice, line.qty, BAD_AMOUNT) < line.total) {
    // Division rounds up so that the gross cannot fall below the total. For 3 pieces paid 1000,
    // (1000 + 2) / 3 gives 334; the gross is 1002 and the line discount 2.
    line.unitPrice = (line.total + line.qty - 1) / line.qty;
  }
  line.gross = catalog::multiplyMoney(line.unitPrice, line.qty, BAD_AMOUNT);
  line.lineDiscount = line.gross - line.total;
  // Keeps the line's value before the cart discount, which is later taken off `total` alone.
  line.amount = line.total;
  line.unitCost = (*product)["cost"].get<std::int64_t>();
  line.taxRate = (*product)["tax_rate"].get<std::int64_t>();
  return line;
}

// The order priced as a sale: lines, the cart discount that brings the goods down to what was paid
// for them, and the delivery fee.
struct PricedOrder {
  selling::PricedCart cart;
  // Part of `cart.total`, not an addition to it.
  std::int64_t deliveryFee = 0;
};

PricedOrder priceOrder(store::Database& db, const nlohmann::json& order) {
  const auto items = listMember(order, "items");
  if (!items || items->empty()) throw PosError("الطلب بدون منتجات.");
  PricedOrder priced;
  auto& cart = priced.cart;
  std::int64_t goods = 0;
  for (const auto& item : *items) {
    cart.lines.push_back(lineOf(db, item));
    goods = catalog::addMoney(goods, cart.lines.back().total, BAD_AMOUNT);
  }

  cart.total = moneyMember(order, "total_price", goods);
  // Capping the fee at the order total keeps the part paid for goods from going below 0.
  priced.deliveryFee = std::min(moneyMember(order, "delivery_price", 0), cart.total);
  const std::int64_t goodsPaid = cart.total - priced.deliveryFee;
  // Less was paid for the goods than their lines add up to, so the gap becomes a cart discount.
  // With lines of 6000 and 4000, a total of 11000 and a fee of 3000, 8000 went to goods and 2000
  // is shared out by line total; a proportional split takes 1200 and 800.
  if (goodsPaid < goods) {
    std::vector<std::int64_t> weights;
    for (const auto& line : cart.lines) weights.push_back(line.total);
    const auto shares = catalog::allocateByWeight(goods - goodsPaid, weights);
    for (std::size_t i = 0; i < cart.lines.size(); ++i) {
      cart.lines[i].cartDiscount = shares[i];
      cart.lines[i].total -= shares[i];
    }
  } else if (goodsPaid > goods) {
    // A surplus is booked as delivery, leaving the lines untouched. With goods of 10000, a total
    // of 13500 and a stated fee of 3000, the fee becomes 3500.
    priced.deliveryFee = cart.total - goods;
  }

  for (auto& line : cart.lines) {
    // Tax must wait for the cart discount, because it is worked out from the final line total.
    line.tax = catalog::includedTax(line.total, line.taxRate);
    cart.subtotal = catalog::addMoney(cart.subtotal, line.gross, BAD_AMOUNT);
    // Subtotal less discount plus delivery gives back the order total: in the example above, 10000
    // - 2000 + 3000 = 11000.
    cart.discount = catalog::addMoney(cart.discount, line.lineDiscount + line.cartDiscount, BAD_AMOUNT);
    cart.tax += line.tax;
    cart.costTotal = catalog::addMoney(cart.costTotal, catalog::multiplyMoney(line.unitCost, line.qty, BAD_AMOUNT),
                                       BAD_AMOUNT);
  }
  return priced;
}

Value orNull(const std::optional<std::string>& text) { return text ? Value(*text) : Value(nullptr); }

}  // namespace

void importOnlineOrder(const store::DomainContext& ctx, const nlohmann::json& order) {
  auto& db = ctx.db;
  const auto number = orderNumberOf(order);
  const auto cycle = cycleOf(order);
  // A repeated delivery of the same order ends here without a second sale; the same number with a
  // new cycle goes on as a separate one.
  if (findOnlineOrder(db, number, cycle)) return;

  // Priced before the transaction, so a refused order takes no sale number.
  const auto priced = priceOrder(db, order);
  const auto& cart = priced.cart;
  // Only the exact word "paid" counts as a card payment; anything else, or nothing, is treated as
  // cash on delivery.
  const bool cardPaid = member(order, "payment") == "paid";
  const auto customerName = cutMember(order, "customer_name", NAME_CHARS);
  const auto customerPhone = cutMember(order, "customer_phone", PHONE_CHARS);
  const auto deliveredText = textOf(member(order, "delivered_at"));
  const auto deliveredAt = deliveredText ? store::parseIso(*deliveredText) : std::nullopt;

  db.tx([&] {
    const std::string now = store::ctxNow(ctx);
    // The sale is dated by its delivery, so it falls on that day even when imported later. A
    // missing or unreadable time falls back to the import time.
    const std::string delivered = deliveredAt ? store::toIso(*deliveredAt) : now;
    const selling::SaleRecord sale{.id = store::newId(),
                                   .number = store::nextCounter(db, "sale"),
                                   .createdAt = delivered,
                                   .userId = ctx.actor.id,
                                   .customerName = orNull(customerName),
                                   .customerPhone = orNull(customerPhone),
                                   .note = "طلب موقع #" + std::to_string(number),
                                   .paid = cart.total,
                                   .channel = "online",
                                   .deliveryFee = priced.deliveryFee,
                                   .remoteOrderId = number};
    // The sale is recorded as fully paid by a single payment even for cash on delivery; the money
    // still to come is tracked in the order's balance.
    selling::insertSaleRows(db, sale, cart, {{cardPaid ? "transfer" : "cod", cart.total}});

    const std::string orderId = store::newId();
    // What the delivery company owes: nothing for a card payment.
    const std::int64_t balance = cardPaid ? 0 : cart.total;
    // An order with nothing outstanding, by card or with a total of 0, is settled at import;
    // otherwise `settled_at` starts as null.
    db.run(R"(INSERT INTO online_orders (id, remote_order_id, cycle, sale_id, delivered_at, customer_name,
                customer_phone, city, address, payment, total, delivery_fee, balance, status, platform_status,
                imported_at, settled_at)
              VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'sold', 'delivered', ?, ?))",
           Params::array({orderId, number, cycle, sale.id, delivered, sale.customerName, sale.customerPhone,
                          orNull(cutMember(order, "city", CITY_CHARS)),
                          orNull(cutMember(order, "address", ADDRESS_CHARS)), cardPaid ? "paid" : "cod", cart.total,
                          priced.deliveryFee, balance, now, balance == 0 ? Value(now) : Value()}));

    // The digest is read back from the database, so the sale rows must already be inserted.
    store::appendJournal(ctx, "sale", sale.id, *store::saleDigestRecord(db, sale.id));
    store::appendJournal(ctx, "online_order", orderId,
                         {{"remoteOrderId", number},
                          {"cycle", cycle},
                          {"total", cart.total},
                          {"deliveryFee", priced.deliveryFee},
                          {"payment", cardPaid ? "paid" : "cod"}});
  });
}

}  // namespace qasirola::platform
