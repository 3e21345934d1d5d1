/*
 * Keeps the simulated platform's catalogue, stock, pairing codes and cities in memory and renders
 * them as JSON. Products and stock live apart: products_ holds the description and a version,
 * stock_ the levels by kind and id, and product() and productJson() join the two. Each listed
 * product and variant therefore needs a stock_ entry, since those joins use at(), which throws
 * without one. Catalogue edits take the next catalogVersion_, while setStock leaves that alone and
 * appends to the feed under its own sequence.
 */
#include "sim_state.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "wire_money.h"

namespace qasirola::sim {

using nlohmann::json;

Reply errorReply(int status, const std::string& message) {
  return Reply{status, json{{"message", message}}};
}

SimState::SimState() { reset(); }

// The id and version counters are left out, so a product added after a reset does not get the id
// of one from before it. Clearing tokens_ means every device has to pair again.
void SimState::reset() {
  pairingCodes_.clear();
  tokens_.clear();
  products_.clear();
  stock_.clear();
  feed_.clear();
  costs_.clear();
  movements_.clear();
  orders_.clear();
  customers_.clear();
  onlineOrders_.clear();
  onlineRecords_.clear();
  resetRemote();
  wa_ = SimMessaging{};
  customersOffered_ = true;
  cities_ = {
      {1, "الدار البيضاء", 3000}, {2, "الرباط", 3500}, {3, "مراكش", 4000},
      {4, "أكادير", 4500},        {5, "فاس", 4000},    {6, "طنجة", 4500},
  };
  defaultCityId_ = 1;
}

std::string SimState::issuePairingCode() {
  static thread_local std::random_device random;
  std::uniform_int_distribution<int> digits(0, 999999);
  std::string code;
  do {
    code = std::to_string(digits(random));
    // Pads to six digits: 42 becomes "000042". The largest draw has six digits already, so the
    // subtraction cannot go below zero.
    code.insert(0, 6 - code.size(), '0');
  } while (pairingCodes_.count(code) != 0);
  pairingCodes_.insert(code);
  return code;
}

bool SimState::authorised(const std::string& header) const {
  const std::string prefix = "Bearer ";
  // The header must be longer than the prefix, so "Bearer " with nothing after it is refused. The
  // prefix is matched with its case and its single space.
  if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0) return false;
  return tokens_.count(header.substr(prefix.size())) != 0;
}

// Id 0 marks a new variant. Colours and sizes draw from one counter, and an id already set is
// kept, which is how an update refers to an existing variant.
void SimState::assignVariantIds(SimProduct& product) {
  for (auto* list : {&product.colors, &product.sizes}) {
    for (auto& variant : *list) {
      if (variant.id == 0) variant.id = nextVariantId_++;
    }
  }
}

// An existing level wins over the quantity in the description, so editing a product does not undo
// stock changes made since. A new variant without a quantity starts at 0, untracked; one with
// quantity 5 starts at 5, tracked.
void SimState::registerVariantStock(ItemKind kind, const std::vector<SimVariant>& variants) {
  for (const auto& variant : variants) {
    const StockKey key{kind, variant.id};
    if (stock_.count(key) != 0) continue;
    stock_[key] = StockLevel{variant.stockQuantity.value_or(0), 0, variant.stockQuantity.has_value()};
  }
}

// An id set by the caller is overwritten. Variants need their ids before their stock is
// registered, because the id is part of the stock key.
std::int64_t SimState::addProduct(SimProduct product) {
  product.id = nextProductId_++;
  assignVariantIds(product);
  stock_[{ItemKind::product, product.id}] =
      StockLevel{product.stockQuantity, product.reservedStock, product.stockType != "unlimited"};
  registerVariantStock(ItemKind::color, product.colors);
  registerVariantStock(ItemKind::size, product.sizes);
  // Copied out because the product is moved in the next statement.
  const std::int64_t id = product.id;
  products_[id] = StoredProduct{std::move(product), ++catalogVersion_};
  return id;
}

// With colours 9001 and 9002 before, and 9001 and a new one after, 9001 keeps its level, 9002
// loses its entry and the new one gets a fresh id and level. The product's own quantity and
// reservation also stay; setStock is the call that changes them.
void SimState::updateProduct(std::int64_t id, SimProduct product) {
  const auto found = products_.find(id);
  if (found == products_.end()) throw std::invalid_argument("unknown product " + std::to_string(id));
  product.id = id;
  // Has to come before the comparison with the old lists and the registration, both of which go by
  // id.
  assignVariantIds(product);
  const auto forgetRemoved = [&](ItemKind kind, const std::vector<SimVariant>& before,
                                 const std::vector<SimVariant>& after) {
    for (const auto& old : before) {
      const bool kept = std::any_of(after.begin(), after.end(),
                                    [&](const SimVariant& v) { return v.id == old.id; });
      if (!kept) stock_.erase({kind, old.id});
    }
  };
  // Reads the old lists from the stored product, so this must run before that is replaced at the
  // end.
  forgetRemoved(ItemKind::color, found->second.product.colors, product.colors);
  forgetRemoved(ItemKind::size, found->second.product.sizes, product.sizes);
  registerVariantStock(ItemKind::color, product.colors);
  registerVariantStock(ItemKind::size, product.sizes);
  // The quantity survives a switch to "unlimited" and back; just the tracked flag follows the
  // type.
  stock_[{ItemKind::product, id}].tracked = product.stockType != "unlimited";
  found->second = StoredProduct{std::move(product), ++catalogVersion_};
}

void SimState::removeVariant(std::int64_t productId, ItemKind kind, std::int64_t variantId) {
  const auto found = products_.find(productId);
  if (found == products_.end() || kind == ItemKind::product) {
    throw std::invalid_argument("unknown variant " + std::to_string(variantId));
  }
  auto& list = kind == ItemKind::color ? found->second.product.colors : found->second.product.sizes;
  // remove_if only moves the kept variants forward. When nothing matches it returns end(), and the
  // throw leaves the list as it was.
  const auto removed = std::remove_if(list.begin(), list.end(),
                                      [&](const SimVariant& v) { return v.id == variantId; });
  if (removed == list.end()) throw std::invalid_argument("unknown variant " + std::to_string(variantId));
  list.erase(removed, list.end());
  stock_.erase({kind, variantId});
  // The new version marks the whole product as changed, as variants have none of their own.
  found->second.version = ++catalogVersion_;
}

std::optional<SimProduct> SimState::product(std::int64_t id) const {
  const auto found = products_.find(id);
  if (found == products_.end()) return std::nullopt;
  SimProduct copy = found->second.product;
  // The stock fields in the stored product may be out of date, so the copy takes the current
  // levels. An untracked variant gets nullopt, not its stored number.
  const StockLevel level = stock_.at({ItemKind::product, id});
  copy.stockQuantity = level.quantity;
  copy.reservedStock = level.reserved;
  for (auto [kind, list] : {std::pair{ItemKind::color, &copy.colors}, std::pair{ItemKind::size, &copy.sizes}}) {
    for (auto& variant : *list) {
      const StockLevel& variantLevel = stock_.at({kind, variant.id});
      variant.stockQuantity = variantLevel.tracked ? std::optional(variantLevel.quantity) : std::nullopt;
    }
  }
  return copy;
}

// The cost is set on the product and also queued under its own hand-off id. Neither the catalogue
// version nor the stock feed moves.
void SimState::handOffCost(std::int64_t productId, std::int64_t costCentimes) {
  const auto found = products_.find(productId);
  if (found == products_.end()) throw std::invalid_argument("unknown product " + std::to_string(productId));
  found->second.product.cost = costCentimes;
  costs_.push_back(CostHandOff{nextHandoffId_++, productId, costCentimes});
}

// Call this after the level has been changed: the entry copies the level as it stands, and later
// changes do not alter it.
void SimState::appendFeed(ItemKind item, std::int64_t id) {
  feed_.push_back(FeedChange{++feedSeq_, item, id, stock_.at({item, id})});
}

// Both numbers are absolute and replace the old ones, and the tracked flag stays. A feed entry is
// added even when nothing differs.
void SimState::setStock(ItemKind item, std::int64_t id, std::int64_t quantity, std::int64_t reserved) {
  const auto found = stock_.find({item, id});
  if (found == stock_.end()) throw std::invalid_argument("unknown stock item " + std::to_string(id));
  found->second.quantity = quantity;
  found->second.reserved = reserved;
  appendFeed(item, id);
}

std::optional<StockLevel> SimState::stock(ItemKind item, std::int64_t id) const {
  const auto found = stock_.find({item, id});
  if (found == stock_.end()) return std::nullopt;
  return found->second;
}

void SimState::setCities(std::vector<SimCity> cities, std::optional<std::int64_t> defaultCityId) {
  cities_ = std::move(cities);
  defaultCityId_ = defaultCityId;
}

std::optional<std::int64_t> SimState::cityPrice(std::int64_t cityId) const {
  for (const auto& city : cities_) {
    if (city.id == cityId) return city.price;
  }
  return std::nullopt;
}

// The pointer leads into the product's own list, so it holds only while that product and list stay
// unchanged. Any kind other than color searches the sizes.
const SimVariant* SimState::findVariant(const SimProduct& product, ItemKind kind, std::int64_t id) const {
  const auto& list = kind == ItemKind::color ? product.colors : product.sizes;
  for (const auto& variant : list) {
    if (variant.id == id) return &variant;
  }
  return nullptr;
}

json SimState::productJson(const StoredProduct& stored) const {
  const SimProduct& p = stored.product;
  const StockLevel& level = stock_.at({ItemKind::product, p.id});
  const auto variants = [&](ItemKind kind, const std::vector<SimVariant>& list) {
    json out = json::array();
    for (const auto& variant : list) {
      const StockLevel& variantLevel = stock_.at({kind, variant.id});
      // The price is what the variant adds to the product's price, not a full price. Null stock
      // means untracked, which differs from 0.
      out.push_back({{"id", variant.id},
                     {"name", variant.name},
                     {"price", dirhams(variant.priceDelta)},
                     {"stock_quantity", variantLevel.tracked ? json(variantLevel.quantity) : json()}});
    }
    return out;
  };
  // Empty text is sent as null, so the till does not see an empty barcode or image.
  const auto textOrNull = [](const std::string& text) { return text.empty() ? json() : json(text); };
  return json{{"id", p.id},
              {"name", p.name},
              {"sku", textOrNull(p.sku)},
              {"barcode", textOrNull(p.barcode)},
              {"price", dirhams(p.price)},
              {"cost", p.cost ? dirhams(*p.cost) : json()},
              {"stock_type", p.stockType},
              {"image", textOrNull(p.image)},
              {"active", p.active},
              {"category", textOrNull(p.category)},
              {"stock_quantity", level.tracked ? json(level.quantity) : json()},
              {"reserved_stock", level.reserved},
              {"colors", variants(ItemKind::color, p.colors)},
              {"sizes", variants(ItemKind::size, p.sizes)}};
}

json SimState::snapshot() const {
  json stock = json::array();
  // Shows the raw quantity with the tracked flag beside it, where productJson hides an untracked
  // quantity behind null.
  for (const auto& [key, level] : stock_) {
    stock.push_back({{"item", itemKindName(key.first)},
                     {"id", key.second},
                     {"stock_quantity", level.quantity},
                     {"reserved_stock", level.reserved},
                     {"tracked", level.tracked}});
  }
  json movements = json::array();
  for (const auto& [id, m] : movements_) {
    movements.push_back({{"id", id},
                         {"item", itemKindName(m.item)},
                         {"remote_id", m.remoteId},
                         {"delta", m.delta},
                         {"kind", m.kind},
                         {"times_received", m.timesReceived}});
  }
  json orders = json::array();
  for (const auto& [id, o] : orders_) {
    orders.push_back({{"id", id},
                      {"order_id", o.orderId},
                      {"total_price", dirhams(o.totalPrice)},
                      {"status", o.status},
                      {"times_received", o.timesReceived},
                      {"payload", o.payload}});
  }
  json customers = json::array();
  for (const auto& [ref, c] : customers_) {
    customers.push_back({{"ref", ref},
                         {"phone", c.phone},
                         {"name", c.name},
                         {"at", c.at},
                         {"total", c.total},
                         {"times_received", c.timesReceived}});
  }
  json products = json::array();
  for (const auto& [id, stored] : products_) products.push_back(productJson(stored));
  json costs = json::array();
  for (const auto& cost : costs_) {
    costs.push_back({{"product_id", cost.productId}, {"cost", dirhams(cost.cost)}, {"handoff_id", cost.handoffId}});
  }
  // Tokens appear as a count only, and website orders and the messaging side have snapshots of
  // their own.
  return json{{"paired_devices", tokens_.size()},
              {"catalog_version", catalogVersion_},
              {"feed_seq", feedSeq_},
              {"products", products},
              {"stock", stock},
              {"pending_costs", costs},
              {"movements", movements},
              {"orders", orders},
              {"customers", customers},
              {"customers_offered", customersOffered_}};
}

}  // namespace qasirola::sim
