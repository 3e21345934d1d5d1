#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/context.h"

namespace qasirola::selling {

// Numbers arrive as the screen sent them (JavaScript numbers); pricing judges them itself so that
// each refusal carries its own message. A value that is not a number is carried as NaN.
struct CartLine {
  std::string productId;
  std::optional<std::string> colorId = std::nullopt;
  std::optional<std::string> sizeId = std::nullopt;
  double qty = 0;           // whole units, 1..100000
  double lineDiscount = 0;  // centimes, truncated
};

struct CartDiscount {
  std::string type;  // "percent" (value in basis points); anything else is an amount in centimes
  double value = 0;
};

struct PricedLine {
  std::string productId;
  std::optional<std::string> colorId;
  std::optional<std::string> sizeId;
  std::string name;  // product, colour and size names joined by " · "
  std::int64_t qty = 0;
  std::int64_t unitPrice = 0;  // product price plus the chosen options' supplements
  std::int64_t unitCost = 0;   // the product's current cost
  std::int64_t gross = 0;
  std::int64_t lineDiscount = 0;
  std::int64_t cartDiscount = 0;  // this line's share of the cart discount
  std::int64_t taxRate = 0;
  std::int64_t tax = 0;
  std::int64_t total = 0;
  std::int64_t amount = 0;  // gross less the line's own discount: what the ticket shows beside it
};

struct PricedCart {
  std::vector<PricedLine> lines;
  std::int64_t subtotal = 0;
  std::int64_t discount = 0;  // line and cart discounts
  std::int64_t tax = 0;
  std::int64_t total = 0;
  std::int64_t costTotal = 0;
  bool discountNeedsApproval = false;  // the actor may not give this discount without a manager
};

// Prices a cart from the database (never from what a screen shows): options' supplements, line and
// cart discounts, and tax as the shop enters its prices. No permission needed.
PricedCart priceCart(const store::DomainContext& ctx, const std::vector<CartLine>& lines,
                     const std::optional<CartDiscount>& cartDiscount = std::nullopt);

// The setting `cashier_max_discount_bp` read as a number; empty or unreadable text allows nothing.
std::int64_t cashierDiscountLimit(store::Database& db);

// A cashier, with no manager approving, giving more than `rateOf`(subtotal, limit) off. Decides
// both the flag on the priced cart and the refusal of the sale.
bool discountNeedsApproval(const store::DomainContext& ctx, const PricedCart& cart);

nlohmann::json toJson(const PricedLine& line);
nlohmann::json toJson(const PricedCart& cart);

}  // namespace qasirola::selling
