/*
 * Turns a cart and a customer's details into one outbox row whose JSON payload describes the order
 * to the online store. The name and phone are checked first; everything else runs in one
 * transaction, where priceCart prices the lines, platformItem translates each priced line into the
 * platform's own product and option numbers, and the city and delivery price are settled. The
 * outbox row, its payload and its journal entry all carry the id that the caller gets back.
 */
#include "selling/delivery_orders.h"

#include <algorithm>

#include "access/permissions.h"
#include "catalog/amounts.h"
#include "store/clock.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::selling {
namespace {

using store::Params;
using store::PosError;

constexpr std::int64_t MIN_PHONE_DIGITS = 8;

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The phone as the platform takes it: digits and "+" only.
std::string platformPhone(std::string_view typed) {
  // Works byte by byte: spaces, dashes and the bytes of non-ASCII digits are dropped, so "06
  // 12-34" becomes "061234".
  std::string phone;
  for (const char c : typed) {
    if (isAsciiDigit(c) || c == '+') phone += c;
  }
  return phone;
}

std::string trimmed(const std::optional<std::string>& text) {
  return text ? std::string(store::trimText(*text)) : std::string();
}

nlohmann::json trimmedOrNull(const std::optional<std::string>& text) {
  std::string value = trimmed(text);
  return value.empty() ? nlohmann::json(nullptr) : nlohmann::json(std::move(value));
}

// The platform number of a chosen colour or size, or null when none was chosen.
nlohmann::json optionRemoteId(store::Database& db, const std::optional<std::string>& variantId, const char* kind,
                              const std::string& productName) {
  if (!variantId) return nullptr;
  // The kind is part of the lookup, so a size's id given as a colour does not pick up that size's
  // number.
  const auto remote = db.value("SELECT remote_id FROM variants WHERE id = ? AND kind = ?", Params::array({*variantId, kind}));
  if (remote.is_null()) throw PosError("خيار «" + productName + "» غير موجود في المنصة.");
  return remote;
}

// Carries no price, only numbers the platform knows. A product without a remote_id cannot be named
// there, so one such line refuses the whole order.
nlohmann::json platformItem(store::Database& db, const PricedLine& line) {
  const auto product = db.get("SELECT name, remote_id FROM products WHERE id = ?", Params::array({line.productId}));
  const std::string name = product ? store::textOrEmpty((*product)["name"]) : std::string("منتج");
  if (!product || (*product)["remote_id"].is_null()) {
    throw PosError("«" + name + "» منتج محلي فقط: لا يمكن إرساله للمنصة.");
  }
  return {{"product_id", (*product)["remote_id"]},
          {"quantity", line.qty},
          {"color_variant_id", optionRemoteId(db, line.colorId, "color", name)},
          {"size_variant_id", optionRemoteId(db, line.sizeId, "size", name)}};
}

// Centimes, or none; a price below nothing is sent as 0.
std::optional<std::int64_t> checkedDeliveryPrice(const std::optional<std::int64_t>& price) {
  // None stays none, so the payload can say null; a given price of 0 is different and is sent as
  // 0.
  if (!price) return std::nullopt;
  if (*price == catalog::UNREADABLE_NUMBER || *price > catalog::MONEY_MAX) throw PosError("ثمن التوصيل غير صالح.");
  return std::max<std::int64_t>(0, *price);
}

}  // namespace

std::string createDeliveryOrder(const store::DomainContext& ctx, const DeliveryOrderRequest& request) {
  access::requirePermission(ctx, "sell");
  auto& db = ctx.db;

  const std::string name(store::trimText(request.customerName));
  if (name.empty()) throw PosError("اسم الزبون مطلوب لطلب التوصيل.");
  const std::string phone = platformPhone(request.customerPhone);
  // The "+" is kept in the phone but not counted, so "+" with seven digits is refused.
  if (std::count_if(phone.begin(), phone.end(), isAsciiDigit) < MIN_PHONE_DIGITS) {
    throw PosError("رقم هاتف الزبون غير صالح.");
  }

  // The checks read inside the transaction that writes; a refusal leaves nothing behind.
  return db.tx([&] {
    // The request is const, so the discounts are cleared on a copy. With no cart discount passed
    // either, the order is priced without any discount.
    std::vector<CartLine> lines = request.lines;
    for (auto& line : lines) line.lineDiscount = 0;
    const PricedCart cart = priceCart(ctx, lines);

    nlohmann::json items = nlohmann::json::array();
    std::int64_t itemCount = 0;
    for (const auto& line : cart.lines) {
      // itemCount adds up units while items holds one entry per line: lines of 2 and 3 units give
      // a count of 5 and two entries.
      items.push_back(platformItem(db, line));
      itemCount += line.qty;
    }

    nlohmann::json cityId = nullptr;
    nlohmann::json cityName = nullptr;
    // A city number wins over a typed name, and only one of the two is filled in; the other stays
    // null in the payload.
    if (request.cityId && *request.cityId > 0) {
      cityId = *request.cityId;
    } else if (std::string typed = trimmed(request.cityName); !typed.empty()) {
      cityName = std::move(typed);
    } else {
      throw PosError("اختر مدينة التوصيل أو اكتبها.");
    }

    const auto price = checkedDeliveryPrice(request.deliveryPrice);
    // The listed price only feeds the estimate. With a cart of 20000, no given price and a listed
    // one of 3500, the estimate is 23500 while delivery_price is sent as null.
    const std::int64_t listedPrice = std::clamp<std::int64_t>(request.deliveryEstimate.value_or(0), 0, catalog::MONEY_MAX);
    const std::int64_t estimate = std::max<std::int64_t>(0, cart.total + price.value_or(listedPrice));

    const std::string id = store::newId();
    // delivery_price is written in dirhams, so 3500 centimes become 35.0, but estimate stays in
    // centimes, as listDeliveryOrders reads it back.
    const nlohmann::json payload{
        {"id", id},
        {"customer_name", name},
        {"customer_phone", phone},
        {"address", trimmedOrNull(request.address)},
        {"note", trimmedOrNull(request.note)},
        {"city_id", cityId},
        {"city_name", cityName},
        {"delivery_price", price ? nlohmann::json(static_cast<double>(*price) / 100.0) : nlohmann::json(nullptr)},
        {"items", items},
        {"estimate", estimate},
        {"item_count", itemCount}};
    db.run(R"(INSERT INTO outbox (id, kind, payload, created_at, state, user_id)
              VALUES (?, 'order', ?, ?, 'pending', ?))",
           Params::array({id, payload.dump(), store::ctxNow(ctx), ctx.actor.id}));
    store::appendJournal(ctx, "platform_order", id, {{"customer", name}, {"items", items}});
    return id;
  });
}

}  // namespace qasirola::selling
