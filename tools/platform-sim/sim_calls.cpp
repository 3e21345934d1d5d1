// The answers to the till's calls.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <random>

#include "sim_state.h"
#include "wire_money.h"

namespace qasirola::sim {

using nlohmann::json;

namespace {

// The limits also appear as numbers in the error texts of movements() and customers(); change them
// together.
constexpr std::size_t kMaxMovements = 200;
constexpr std::size_t kMaxCustomers = 100;
constexpr std::int64_t kStoreId = 1;
const char* const kStoreName = "متجر تجريبي";
// A cursor is this prefix followed by a product version: "cv1.12" asks for products changed after
// version 12.
const char* const kCursorPrefix = "cv1.";

// Text made only of blanks returns early, because there is no first character to cut from. For "
// 12 " the first kept index is 1 and the last is 2, so two characters are taken.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A missing key and a value that is not a string both read as empty, so callers cannot tell them
// apart.
std::string textOf(const json& body, const char* key) {
  const auto found = body.find(key);
  return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A query value made of digits only, within 0..max.
std::optional<std::int64_t> queryNumber(const std::string& text, std::int64_t max) {
  // Eighteen digits always fit in 64 bits. The end check below refuses trailing text such as
  // "12a".
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > max) {
    return std::nullopt;
  }
  return value;
}

// Eight 32-bit numbers of eight hex digits each make 64 characters; the padding in %08x keeps the
// length fixed when a number starts with zeros. The buffer's ninth byte is for the terminating
// null.
std::string randomToken() {
  static thread_local std::random_device random;
  std::string token;
  char hex[9];
  for (int i = 0; i < 8; ++i) {
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(random()));
    token += hex;
  }
  return token;
}

}  // namespace

Reply SimState::pair(const json& body) {
  std::string code;
  if (body.is_object()) {
    const auto found = body.find("code");
    if (found != body.end() && found->is_string()) code = trimmed(found->get<std::string>());
  }
  // Erasing checks and uses up the code in one step: zero erased means it was unknown or already
  // used. Tokens issued earlier stay as they are.
  if (pairingCodes_.erase(code) == 0) return errorReply(400, "رمز الربط غير صالح أو منتهي.");
  const std::string token = randomToken();
  const std::int64_t deviceId = nextDeviceId_++;
  tokens_[token] = deviceId;
  return Reply{200, json{{"token", token},
                         {"device_id", deviceId},
                         {"store", {{"id", kStoreId}, {"name", kStoreName}}}}};
}

// Expects a movement already checked by movements(): id, item, remote_id and delta are read
// without further tests. Outcomes such as an unknown item are reported in the result, not as an
// HTTP error.
json SimState::applyMovement(const json& movement) {
  const std::string id = movement.at("id").get<std::string>();
  const ItemKind item = *parseItemKind(movement.at("item").get<std::string>());
  const std::int64_t remoteId = movement.at("remote_id").get<std::int64_t>();
  const std::int64_t delta = movement.at("delta").get<std::int64_t>();
  json result{{"id", id}};

  const auto known = movements_.find(id);
  // A repeated id is only counted, and its delta is not added again. The levels returned are the
  // current ones of the item stored with the first receipt, whatever item the repeat names.
  if (known != movements_.end()) {
    ++known->second.timesReceived;
    result["status"] = "duplicate";
    const auto level = stock_.find({known->second.item, known->second.remoteId});
    if (level != stock_.end() && level->second.tracked) {
      result["stock_quantity"] = level->second.quantity;
      result["reserved_stock"] = level->second.reserved;
      result["oversold"] = false;
    }
    return result;
  }

  // A variant must belong to the product the till names.
  const auto product = products_.find(wholeOf(movement.value("product_id", json())).value_or(0));
  // For a product, remote_id must equal the product's own id; for a colour or size, it must be a
  // variant of that product.
  const bool belongs = item == ItemKind::product
                           ? product != products_.end() && product->first == remoteId
                           : product != products_.end() && findVariant(product->second.product, item, remoteId);
  const auto level = stock_.find({item, remoteId});
  // Neither this refusal nor the untracked one below stores the id, so the same movement sent
  // again is judged afresh and can still be applied.
  if (!belongs || level == stock_.end()) {
    result["status"] = "unknown_item";
    return result;
  }
  if (!level->second.tracked) {
    result["status"] = "not_tracked";
    return result;
  }
  // A sale is applied even when it takes stock below what is reserved, and is then reported as
  // oversold: 5 in stock with 2 reserved and a delta of -4 leaves 1, and 1 - 2 = -1.
  level->second.quantity += delta;
  // Only the item is passed, not its level, so this has to come after the quantity has changed.
  appendFeed(item, remoteId);
  movements_[id] = AppliedMovement{id, item, remoteId, delta, textOf(movement, "kind"), 1};
  result["status"] = "applied";
  result["stock_quantity"] = level->second.quantity;
  result["reserved_stock"] = level->second.reserved;
  result["oversold"] = level->second.quantity - level->second.reserved < 0;
  return result;
}

Reply SimState::movements(const json& body) {
  const auto list = body.is_object() ? body.find("movements") : body.end();
  if (list == body.end() || !list->is_array()) return errorReply(422, "قائمة الحركات مفقودة.");
  if (list->size() > kMaxMovements) return errorReply(422, "أكثر من 200 حركة في طلب واحد.");
  // The whole list is checked before the first movement is applied, so a 422 leaves the stock
  // untouched.
  for (const auto& movement : *list) {
    const bool valid = movement.is_object() && movement.contains("id") && movement["id"].is_string() &&
                       !movement["id"].get<std::string>().empty() && movement.contains("item") &&
                       movement["item"].is_string() && parseItemKind(movement["item"].get<std::string>()) &&
                       wholeOf(movement.value("remote_id", json())) && wholeOf(movement.value("delta", json()));
    if (!valid) return errorReply(422, "حركة مخزون غير صالحة.");
  }
  json results = json::array();
  // Applied in the order sent, so an id that appears twice in one request is "applied" first and
  // "duplicate" the second time.
  for (const auto& movement : *list) results.push_back(applyMovement(movement));
  return Reply{200, json{{"results", results}}};
}

Reply SimState::order(const json& body) {
  if (!body.is_object()) return errorReply(422, "طلب غير صالح.");
  const std::string id = textOf(body, "id");
  if (id.empty()) return errorReply(422, "معرّف الطلب مفقود.");
  // A known id returns the stored order with its current status; the rest of the repeated body is
  // not read, so a retry can neither create a second order nor change the first.
  const auto known = orders_.find(id);
  if (known != orders_.end()) {
    ++known->second.timesReceived;
    return Reply{200, json{{"order_id", known->second.orderId},
                           {"total_price", dirhams(known->second.totalPrice)},
                           {"status", known->second.status}}};
  }
  if (trimmed(textOf(body, "customer_phone")).empty()) return errorReply(422, "رقم هاتف الزبون مطلوب.");
  const auto items = body.find("items");
  if (items == body.end() || !items->is_array() || items->empty()) {
    return errorReply(422, "الطلب لا يحتوي على أي منتج.");
  }

  std::int64_t total = 0;
  for (const auto& item : *items) {
    if (!item.is_object()) return errorReply(422, "سطر طلب غير صالح.");
    const auto productId = wholeOf(item.value("product_id", json()));
    // An invalid product_id takes the same way out as an unknown one, by becoming the end
    // iterator.
    const auto product = productId ? products_.find(*productId) : products_.end();
    if (product == products_.end()) {
      return errorReply(422, "منتج غير موجود في المتجر (#" + item.value("product_id", json()).dump() + ").");
    }
    const auto quantity = wholeOf(item.value("quantity", json()));
    if (!quantity || *quantity < 1 || *quantity > 100000) return errorReply(422, "كمية غير صالحة.");
    // Prices come from the store's own product, not from the till's line.
    std::int64_t unit = product->second.product.price;
    for (auto [key, kind] : {std::pair{"color_variant_id", ItemKind::color}, std::pair{"size_variant_id", ItemKind::size}}) {
      const json value = item.value(key, json());
      // An absent or null variant means no choice was made, while a value that matches no variant
      // of this product refuses the order.
      if (value.is_null()) continue;
      const auto variantId = wholeOf(value);
      const SimVariant* variant = variantId ? findVariant(product->second.product, kind, *variantId) : nullptr;
      if (!variant) return errorReply(422, "خيار غير موجود في المتجر (#" + value.dump() + ").");
      // Colour and size supplements add up: a base of 9900 with 500 and 1000 gives 11400 a piece,
      // so a quantity of 2 adds 22800 to the total.
      unit += variant->priceDelta;
    }
    total += unit * *quantity;
  }

  const json deliveryPrice = body.value("delivery_price", json());
  const json cityId = body.value("city_id", json());
  // An explicit delivery price wins, and the city is then not checked at all. Without a price the
  // city's own is used; with neither, nothing is added.
  if (!deliveryPrice.is_null()) {
    const auto price = centimesOf(deliveryPrice);
    if (!price || *price < 0) return errorReply(422, "ثمن التوصيل غير صالح.");
    total += *price;
  } else if (!cityId.is_null()) {
    const auto price = wholeOf(cityId) ? cityPrice(*wholeOf(cityId)) : std::nullopt;
    if (!price) return errorReply(422, "مدينة التوصيل غير معروفة.");
    total += *price;
  }

  // Reached only after every check, so a refused order uses up no order number and its id can be
  // sent again. Stock is not touched here.
  SimOrder& stored = orders_[id];
  stored = SimOrder{id, nextOrderId_++, total, "pending", body, 1};
  return Reply{200, json{{"order_id", stored.orderId}, {"total_price", dirhams(total)}, {"status", stored.status}}};
}

Reply SimState::customers(const json& body) {
  if (!customersOffered_) return errorReply(404, "Not Found");
  const auto list = body.is_object() ? body.find("customers") : body.end();
  if (list == body.end() || !list->is_array()) return errorReply(422, "قائمة الزبناء مفقودة.");
  if (list->size() > kMaxCustomers) return errorReply(422, "أكثر من 100 زبون في طلب واحد.");
  // A separate first pass, so one bad entry refuses the list before any customer is written.
  for (const auto& entry : *list) {
    if (!entry.is_object() || !wholeOf(entry.value("ref", json()))) return errorReply(422, "زبون غير صالح.");
  }
  for (const auto& entry : *list) {
    const std::int64_t ref = *wholeOf(entry["ref"]);
    // Creates the customer on first sight. A later entry with the same ref overwrites the fields,
    // and those it leaves out become empty or 0.
    SimCustomer& customer = customers_[ref];
    customer.ref = ref;
    customer.phone = textOf(entry, "phone");
    customer.name = textOf(entry, "name");
    customer.at = textOf(entry, "at");
    customer.total = wholeOf(entry.value("total", json())).value_or(0);
    ++customer.timesReceived;
  }
  return Reply{200, json{{"ok", true}}};
}

// Hands out products in order of version, one page at a time, with the cursor carrying the last
// version sent. Changing a product must raise its version, or tills past that point would not see
// it.
Reply SimState::catalog(const std::optional<std::string>& since, const std::optional<std::string>& costAck,
                        const std::optional<std::string>& limitText) {
  std::int64_t limit = 200;
  if (limitText) {
    const auto parsed = queryNumber(*limitText, 500);
    if (!parsed || *parsed < 1) return errorReply(400, "limit غير صالح.");
    limit = *parsed;
  }
  std::int64_t sinceVersion = 0;
  // An empty cursor counts as none and starts from the beginning.
  if (since && !since->empty()) {
    const std::string prefix = kCursorPrefix;
    const auto parsed = since->compare(0, prefix.size(), prefix) == 0
                            ? queryNumber(since->substr(prefix.size()), INT64_MAX / 2)
                            : std::nullopt;
    if (!parsed) return errorReply(400, "مؤشر الكتالوج غير صالح.");
    sinceVersion = *parsed;
  }
  if (costAck) {
    const auto acknowledged = queryNumber(*costAck, INT64_MAX / 2);
    if (!acknowledged) return errorReply(400, "cost_ack غير صالح.");
    // Acknowledges every hand-off up to and including the id: 7 drops 5, 6 and 7 but keeps 8. Done
    // before the page is built, so they are already missing from this answer.
    std::erase_if(costs_, [&](const CostHandOff& cost) { return cost.handoffId <= *acknowledged; });
  }

  // Pointers into products_, valid only while the caller keeps the state locked.
  std::vector<const StoredProduct*> changed;
  for (const auto& [id, stored] : products_) {
    if (stored.version > sinceVersion) changed.push_back(&stored);
  }
  // The map is ordered by id, but the cursor needs version order, or a cut page would skip
  // products. Versions 4, 9 and 6 with a limit of 2 send 4 and 6, return "cv1.6" and leave 9 for
  // the next page.
  std::sort(changed.begin(), changed.end(),
            [](const StoredProduct* a, const StoredProduct* b) { return a->version < b->version; });
  const bool hasMore = static_cast<std::int64_t>(changed.size()) > limit;
  if (hasMore) changed.resize(static_cast<std::size_t>(limit));

  json products = json::array();
  for (const auto* stored : changed) products.push_back(productJson(*stored));
  // An empty page gives back the version asked from, so the till's position does not move.
  const std::int64_t lastVersion = changed.empty() ? sinceVersion : changed.back()->version;
  json costs = json::array();
  for (const auto& cost : costs_) {
    costs.push_back({{"product_id", cost.productId}, {"cost", dirhams(cost.cost)}, {"handoff_id", cost.handoffId}});
  }
  return Reply{200, json{{"products", products},
                         {"next_cursor", kCursorPrefix + std::to_string(lastVersion)},
                         {"has_more", hasMore},
                         {"costs", costs}}};
}

Reply SimState::stockFeed(const std::optional<std::string>& afterText, const std::optional<std::string>& limitText,
                          bool rewind) {
  std::int64_t after = 0;
  if (afterText) {
    const auto parsed = queryNumber(*afterText, INT64_MAX / 2);
    if (!parsed) return errorReply(400, "after غير صالح.");
    after = *parsed;
  }
  std::int64_t limit = 500;
  if (limitText) {
    const auto parsed = queryNumber(*limitText, 1000);
    if (!parsed || *parsed < 1) return errorReply(400, "limit غير صالح.");
    limit = *parsed;
  }
  // A feed that repeats itself answers as if asked from further back.
  if (rewind) after /= 2;

  // Finds the first change with a seq above `after` by binary search, which relies on feed_ being
  // kept in rising seq order.
  const auto first = std::upper_bound(feed_.begin(), feed_.end(), after,
                                      [](std::int64_t seq, const FeedChange& change) { return seq < change.seq; });
  json changes = json::array();
  std::int64_t lastSeq = after;
  auto it = first;
  for (; it != feed_.end() && static_cast<std::int64_t>(changes.size()) < limit; ++it) {
    changes.push_back({{"item", itemKindName(it->item)},
                       {"id", it->id},
                       {"stock_quantity", it->level.tracked ? json(it->level.quantity) : json()},
                       {"reserved_stock", it->level.reserved},
                       {"seq", it->seq}});
    lastSeq = it->seq;
  }
  // The iterator stands on the first change not sent, so there is more exactly when the limit, not
  // the end of the feed, stopped the loop.
  return Reply{200, json{{"changes", changes}, {"last_seq", lastSeq}, {"has_more", it != feed_.end()}}};
}

Reply SimState::cities() const {
  json list = json::array();
  for (const auto& city : cities_) {
    list.push_back({{"id", city.id}, {"name", city.name}, {"price", dirhams(city.price)}});
  }
  return Reply{200, json{{"cities", list}, {"default_city_id", defaultCityId_ ? json(*defaultCityId_) : json()}}};
}

}  // namespace qasirola::sim
