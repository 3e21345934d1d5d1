/*
 * Prices a cart from the product records and decides whether its discount needs approval.
 * priceCart first prices each line with its options and own discount, then spreads the cart
 * discount over the lines, works out tax per line and adds up the totals. The two loops cannot be
 * merged, because the shares depend on the net amounts of all lines. Invalid input throws a
 * PosError; an excessive cashier discount only sets a flag on the result.
 */
#include "selling/cart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "catalog/amounts.h"
#include "catalog/money.h"
#include "store/database.h"
#include "store/pos_error.h"
#include "store/settings.h"

namespace qasirola::selling {
namespace {

using store::Params;
using store::PosError;

constexpr std::int64_t MAX_QTY = 100000;
// Every product and sum of the cart stays within the money range.
constexpr std::string_view CART_TOO_LARGE = "مبلغ السلة يتجاوز الحد المسموح.";
constexpr std::string_view BAD_PRICE = "ثمن البيع غير صالح.";

// Adds a chosen colour or size to the line: its supplement to the price, its name to the name.
void applyOption(store::Database& db, PricedLine& line, const std::string& variantId, const char* kind) {
  // Matching product and kind as well as id refuses an option of another product, or a size passed
  // as a colour.
  const auto option = db.get("SELECT name, price_delta FROM variants WHERE id = ? AND product_id = ? AND kind = ? AND active = 1",
                             Params::array({variantId, line.productId, kind}));
  if (!option) throw PosError("خيار المنتج غير متاح.");
  line.unitPrice = catalog::addMoney(line.unitPrice, (*option)["price_delta"].get<std::int64_t>(), BAD_PRICE);
  line.name += " · ";
  line.name += (*option)["name"].get_ref<const std::string&>();
}

// Prices, cost and tax rate come from the database; the input supplies only the ids, the quantity
// and the line discount.
PricedLine priceLine(store::Database& db, const CartLine& input) {
  PricedLine line;
  line.productId = input.productId;
  line.colorId = input.colorId;
  line.sizeId = input.sizeId;
  line.qty = catalog::requireWhole(input.qty, 1, MAX_QTY, "الكمية غير صالحة.");

  const auto product = db.get("SELECT name, price, cost, tax_rate FROM products WHERE id = ? AND active = 1 AND sellable = 1",
                              Params::array({input.productId}));
  if (!product) throw PosError("منتج غير متاح للبيع.");
  line.name = (*product)["name"].get<std::string>();
  line.unitPrice = catalog::requireWhole((*product)["price"].get<std::int64_t>(), 0, catalog::MONEY_MAX, BAD_PRICE);
  line.unitCost = (*product)["cost"].get<std::int64_t>();
  line.taxRate = (*product)["tax_rate"].get<std::int64_t>();
  // Colour goes before size, which fixes the order in the name, as in "Shirt · Red · L".
  if (input.colorId) applyOption(db, line, *input.colorId, "color");
  if (input.sizeId) applyOption(db, line, *input.sizeId, "size");

  // A supplement may not take the price below nothing.
  catalog::requireWhole(line.unitPrice, 0, catalog::MONEY_MAX, BAD_PRICE);
  line.gross = catalog::multiplyMoney(line.unitPrice, line.qty, CART_TOO_LARGE);
  // Fractions of a centime are dropped: 99.9 counts as 99.
  const double discount = std::trunc(input.lineDiscount);
  // Written as a negated range so that NaN, which fails every comparison, is refused as well.
  if (!(discount >= 0 && discount <= static_cast<double>(line.gross))) throw PosError("خصم السطر غير صالح.");
  line.lineDiscount = static_cast<std::int64_t>(discount);
  // At a unit price of 5000, three pieces gross 15000, and a line discount of 1000 leaves 14000.
  // The later share of the cart discount does not change this field.
  line.amount = line.gross - line.lineDiscount;
  return line;
}

std::int64_t cartDiscountAmount(const std::optional<CartDiscount>& cartDiscount, std::int64_t base) {
  // Zero, negative and NaN values count as no discount rather than as an error.
  if (!cartDiscount || !(cartDiscount->value > 0)) return 0;
  double amount = 0;
  if (cartDiscount->type == "percent") {
    // A percent discount is given in basis points: 1250 is 12.5 %. Halves round up and the rate is
    // capped at 10000, the whole base.
    const double bp = std::min(10000.0, std::floor(cartDiscount->value + 0.5));
    amount = static_cast<double>(catalog::rateOf(base, static_cast<std::int64_t>(bp)));
  } else {
    amount = std::trunc(cartDiscount->value);
  }
  // Matters for fixed amounts, which have no cap: one larger than the cart is refused, not cut
  // down.
  if (!(amount >= 0 && amount <= static_cast<double>(base))) throw PosError("خصم السلة غير صالح.");
  return static_cast<std::int64_t>(amount);
}

nlohmann::json optionalText(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

}  // namespace

PricedCart priceCart(const store::DomainContext& ctx, const std::vector<CartLine>& lines,
                     const std::optional<CartDiscount>& cartDiscount) {
  if (lines.empty()) throw PosError("السلة فارغة.");
  PricedCart cart;
  cart.lines.reserve(lines.size());
  std::vector<std::int64_t> weights;
  weights.reserve(lines.size());
  std::int64_t base = 0;
  for (const auto& input : lines) {
    cart.lines.push_back(priceLine(ctx.db, input));
    const auto& line = cart.lines.back();
    // Weights are pushed in line order, so that shares[i] below belongs to lines[i]. A line
    // discounted to nothing weighs 0.
    weights.push_back(line.gross - line.lineDiscount);
    base = catalog::addMoney(base, line.gross - line.lineDiscount, CART_TOO_LARGE);
  }

  const std::int64_t discount = cartDiscountAmount(cartDiscount, base);
  const auto shares = catalog::allocateByWeight(discount, weights);
  const bool pricesIncludeTax = store::getSetting(ctx.db, "prices_include_tax") == "1";
  for (std::size_t i = 0; i < cart.lines.size(); ++i) {
    auto& line = cart.lines[i];
    line.cartDiscount = shares[i];
    // Tax is worked out after both discounts, at each line's own rate, so lines with different
    // rates can share a cart.
    const auto taxed = catalog::taxOn(line.gross - line.lineDiscount - line.cartDiscount, line.taxRate, pricesIncludeTax);
    line.tax = taxed.tax;
    line.total = taxed.total;

    // The subtotal is before discounts, and the discount total joins line and cart discounts, so
    // the approval check below compares like with like.
    cart.subtotal = catalog::addMoney(cart.subtotal, line.gross, CART_TOO_LARGE);
    cart.discount = catalog::addMoney(cart.discount, line.lineDiscount + line.cartDiscount, CART_TOO_LARGE);
    cart.tax = catalog::addMoney(cart.tax, line.tax, CART_TOO_LARGE);
    cart.total = catalog::addMoney(cart.total, line.total, CART_TOO_LARGE);
    cart.costTotal =
        catalog::addMoney(cart.costTotal, catalog::multiplyMoney(line.unitCost, line.qty, CART_TOO_LARGE), CART_TOO_LARGE);
  }
  // Must follow the loop, as it reads the finished subtotal and discount.
  cart.discountNeedsApproval = discountNeedsApproval(ctx, cart);
  return cart;
}

std::int64_t cashierDiscountLimit(store::Database& db) {
  const std::string text = store::getSetting(db, "cashier_max_discount_bp");
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Text without a leading number, or an infinite one, gives a limit of 0, so each cashier
  // discount then needs approval.
  if (end == text.c_str() || !std::isfinite(value)) return 0;
  // A stored value beyond 0..100 % allows nothing more or less than its end of the range.
  return static_cast<std::int64_t>(std::floor(std::clamp(value, 0.0, 10000.0) + 0.5));
}

// Only a cashier is limited, and an approver lifts the limit unless that person is a cashier too.
// With a subtotal of 20000 and a limit of 500 basis points, a discount of 1000 passes and 1001
// needs approval.
bool discountNeedsApproval(const store::DomainContext& ctx, const PricedCart& cart) {
  if (cart.discount <= 0 || ctx.actor.role != "cashier") return false;
  if (ctx.approver && ctx.approver->role != "cashier") return false;
  return cart.discount > catalog::rateOf(cart.subtotal, cashierDiscountLimit(ctx.db));
}

// An option that was not chosen appears as null, so the keys are the same for each line.
nlohmann::json toJson(const PricedLine& line) {
  return {{"productId", line.productId}, {"colorId", optionalText(line.colorId)},
          {"sizeId", optionalText(line.sizeId)}, {"name", line.name},
          {"qty", line.qty},               {"unitPrice", line.unitPrice},
          {"unitCost", line.unitCost},     {"gross", line.gross},
          {"lineDiscount", line.lineDiscount}, {"cartDiscount", line.cartDiscount},
          {"taxRate", line.taxRate},       {"tax", line.tax},
          {"total", line.total},           {"amount", line.amount}};
}

nlohmann::json toJson(const PricedCart& cart) {
  // Started as an array so that a cart without lines gives an empty list and not null.
  nlohmann::json lines = nlohmann::json::array();
  for (const auto& line : cart.lines) lines.push_back(toJson(line));
  return {{"lines", std::move(lines)}, {"subtotal", cart.subtotal}, {"discount", cart.discount},
          {"tax", cart.tax},           {"total", cart.total},       {"costTotal", cart.costTotal},
          {"discountNeedsApproval", cart.discountNeedsApproval}};
}

}  // namespace qasirola::selling
