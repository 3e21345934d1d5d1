// Admin calls under /__sim for end-to-end tests and demonstrations.
#include <stdexcept>

#include "sim_server.h"
#include "wire_money.h"

namespace qasirola::sim {

using nlohmann::json;

namespace {

// A missing or null field reads as an empty string. A value of another type makes get throw, which
// adminPost turns into a 400 reply.
std::string textField(const json& body, const char* key) {
  const auto found = body.find(key);
  if (found == body.end() || found->is_null()) return {};
  return found->get<std::string>();
}

// Converts a decimal dirham amount to whole centimes, so 12.5 becomes 1250. The fallback is
// returned as it is and must therefore already be in centimes.
std::int64_t moneyField(const json& body, const char* key, std::int64_t fallback) {
  const auto found = body.find(key);
  if (found == body.end() || found->is_null()) return fallback;
  const auto centimes = centimesOf(*found);
  if (!centimes) throw std::invalid_argument(std::string(key) + " must be a number");
  return *centimes;
}

// Missing and null both give the fallback; a value that wholeOf cannot turn into a whole number
// throws instead of quietly using the fallback.
std::int64_t wholeField(const json& body, const char* key, std::int64_t fallback) {
  const auto found = body.find(key);
  if (found == body.end() || found->is_null()) return fallback;
  const auto value = wholeOf(*found);
  if (!value) throw std::invalid_argument(std::string(key) + " must be a whole number");
  return *value;
}

std::vector<SimVariant> variantsOf(const json& body, const char* key) {
  std::vector<SimVariant> variants;
  // An absent or null list gives no iterations and so no variants.
  for (const auto& entry : body.value(key, json::array())) {
    SimVariant variant;
    variant.id = wholeField(entry, "id", 0);
    variant.name = textField(entry, "name");
    // The wire field "price" is stored as a difference, and 0 when left out.
    variant.priceDelta = moneyField(entry, "price", 0);
    // The quantity is set only when sent, so a variant without its own stock stays distinct from
    // one whose stock is 0.
    if (entry.contains("stock_quantity") && !entry["stock_quantity"].is_null()) {
      variant.stockQuantity = wholeField(entry, "stock_quantity", 0);
    }
    variants.push_back(variant);
  }
  return variants;
}

// A product in the catalogue's own wire form (money in decimal dirhams).
SimProduct productOf(const json& body) {
  SimProduct product;
  product.name = textField(body, "name");
  if (product.name.empty()) throw std::invalid_argument("name is required");
  product.sku = textField(body, "sku");
  product.barcode = textField(body, "barcode");
  product.category = textField(body, "category");
  product.image = textField(body, "image");
  product.price = moneyField(body, "price", 0);
  // Cost is assigned only when sent, which keeps an unknown cost apart from a cost of 0.
  if (body.contains("cost") && !body["cost"].is_null()) product.cost = moneyField(body, "cost", 0);
  // value() uses its default only for an absent key. An explicit null here, or in "active",
  // throws, unlike the fields read through the helpers above.
  product.stockType = body.value("stock_type", std::string("tracked"));
  if (product.stockType != "tracked" && product.stockType != "unlimited") {
    throw std::invalid_argument("stock_type must be tracked or unlimited");
  }
  product.active = body.value("active", true);
  product.stockQuantity = wholeField(body, "stock_quantity", 0);
  product.reservedStock = wholeField(body, "reserved_stock", 0);
  product.colors = variantsOf(body, "colors");
  product.sizes = variantsOf(body, "sizes");
  return product;
}

// Reduces variants to id and name, so that whoever posted a product can address its colours and
// sizes in later calls.
json variantIds(const std::vector<SimVariant>& variants) {
  json out = json::array();
  for (const auto& variant : variants) out.push_back({{"id", variant.id}, {"name", variant.name}});
  return out;
}

FaultPlan faultPlanOf(const json& body) {
  FaultPlan plan;
  plan.rate = body.value("rate", 0.0);
  // Both bounds are allowed: 0 and 1 pass, 1.2 throws.
  if (!(plan.rate >= 0.0 && plan.rate <= 1.0)) throw std::invalid_argument("rate must lie in 0..1");
  plan.seed = body.value("seed", std::uint64_t{1});
  // One unknown mode name rejects the whole plan. Since the plan is built before setFaults is
  // called, the faults already in force stay as they were.
  for (const auto& name : body.value("modes", json::array())) {
    const auto mode = parseFaultMode(name.get<std::string>());
    if (!mode) throw std::invalid_argument("unknown fault mode " + name.dump());
    plan.modes.push_back(*mode);
  }
  plan.paths = body.value("paths", std::vector<std::string>{});
  // When a delay is left out, the fallback is the value a fresh FaultPlan already holds, so its
  // default survives.
  plan.timeoutDelay = std::chrono::milliseconds(wholeField(body, "timeout_ms", plan.timeoutDelay.count()));
  plan.slowDelay = std::chrono::milliseconds(wholeField(body, "slow_ms", plan.slowDelay.count()));
  plan.unauthorizedRevokes = body.value("revoke_on_401", false);
  return plan;
}

// A website order in the wire form of the admin call (money in decimal dirhams).
SimOnlineOrder onlineOrderOf(const json& body) {
  SimOnlineOrder order;
  order.orderId = wholeField(body, "order_id", 0);
  for (const auto& entry : body.value("items", json::array())) {
    SimOnlineLine line;
    line.productId = wholeField(entry, "product_id", 0);
    line.colorId = wholeField(entry, "color_variant_id", 0);
    line.sizeId = wholeField(entry, "size_variant_id", 0);
    // A line without a quantity counts as one piece, while the absent ids above read as 0.
    line.quantity = wholeField(entry, "quantity", 1);
    // Unit price, line total and order total stay unset when omitted, so the simulator can tell a
    // missing amount from a stated 0. None of them is computed or compared here.
    if (entry.contains("price") && !entry["price"].is_null()) line.unitPrice = moneyField(entry, "price", 0);
    if (entry.contains("line_total") && !entry["line_total"].is_null()) {
      line.lineTotal = moneyField(entry, "line_total", 0);
    }
    order.lines.push_back(line);
  }
  if (body.contains("total_price") && !body["total_price"].is_null()) {
    order.totalPrice = moneyField(body, "total_price", 0);
  }
  order.deliveryPrice = moneyField(body, "delivery_price", 0);
  order.payment = body.value("payment", std::string("cod"));
  order.customerName = textField(body, "customer_name");
  order.customerPhone = textField(body, "customer_phone");
  order.city = textField(body, "city");
  order.address = textField(body, "address");
  order.deliveredAt = textField(body, "delivered_at");
  return order;
}

}  // namespace

// Registers one POST route under /__sim and gives all of them the same error handling: anything
// derived from std::exception, be it malformed JSON, a bad field or a refusal by the simulator,
// becomes a 400 with its text as "message". The call is captured by copy because the handler runs
// long after this function has returned.
void adminPost(httplib::Server& server, const std::string& path, AdminCall call) {
  server.Post("/__sim" + path, [call](const httplib::Request& req, httplib::Response& res) {
    try {
      // An empty body counts as {}, so calls without arguments can be posted bare.
      const json body = req.body.empty() ? json::object() : json::parse(req.body);
      res.set_content(call(body).dump(), "application/json");
    } catch (const std::exception& error) {
      res.status = 400;
      res.set_content(json{{"message", error.what()}}.dump(), "application/json");
    }
  });
}

// The handlers hold sim by reference, so it must outlive the server's use of them. The local ok
// reply is captured by copy for the same reason.
void addAdminRoutes(httplib::Server& server, PlatformSim& sim) {
  const json ok{{"ok", true}};
  adminPost(server, "/pairing-code", [&sim](const json&) { return json{{"code", sim.issuePairingCode()}}; });
  adminPost(server, "/products", [&sim](const json& body) {
    // An id of 0 or none adds a product; any other id updates that one. An update goes through
    // productOf too, so it needs a name, and omitted fields arrive as defaults rather than as the
    // stored values.
    const std::int64_t given = wholeField(body, "id", 0);
    std::int64_t id = given;
    if (given != 0) {
      sim.updateProduct(given, productOf(body));
    } else {
      id = sim.addProduct(productOf(body));
    }
    // The product is read back from the simulator, so the reply carries the variant ids as stored,
    // not as sent.
    const SimProduct product = *sim.product(id);
    return json{{"id", id}, {"colors", variantIds(product.colors)}, {"sizes", variantIds(product.sizes)}};
  });
  adminPost(server, "/stock", [&sim](const json& body) {
    const auto item = parseItemKind(body.value("item", std::string()));
    if (!item) throw std::invalid_argument("item must be product, color or size");
    // Omitted qty and reserved are passed as 0; they do not mean "leave unchanged". The feed
    // sequence in the reply is read after this change.
    sim.setStock(*item, wholeField(body, "id", 0), wholeField(body, "qty", 0), wholeField(body, "reserved", 0));
    return json{{"seq", sim.feedSeq()}};
  });
  adminPost(server, "/costs", [&sim, ok](const json& body) {
    sim.handOffCost(wholeField(body, "product_id", 0), moneyField(body, "cost", 0));
    return ok;
  });
  adminPost(server, "/cities", [&sim, ok](const json& body) {
    // The full list is built before setCities runs, so a bad entry throws without touching the
    // current cities. Leaving out "cities" hands over an empty list.
    std::vector<SimCity> cities;
    for (const auto& entry : body.value("cities", json::array())) {
      cities.push_back(SimCity{wholeField(entry, "id", 0), textField(entry, "name"), moneyField(entry, "price", 0)});
    }
    const json fallback = body.value("default_city_id", json());
    // An absent or null default_city_id means there is no default city.
    sim.setCities(std::move(cities), fallback.is_null() ? std::nullopt : wholeOf(fallback));
    return ok;
  });
  adminPost(server, "/customers-offered", [&sim, ok](const json& body) {
    // An empty post switches the offer on; turning it off needs an explicit false.
    sim.setCustomersOffered(body.value("offered", true));
    return ok;
  });
  adminPost(server, "/online-orders", [&sim](const json& body) {
    // A delivery made here always reports cycle 1; the reverse and redeliver calls report the
    // cycle the simulator returns.
    return json{{"order_id", sim.deliverOnlineOrder(onlineOrderOf(body))}, {"cycle", 1}};
  });
  adminPost(server, "/online-orders/reverse", [&sim](const json& body) {
    const std::int64_t orderId = wholeField(body, "order_id", 0);
    // The status defaults to "returned" when the body names none.
    const std::int64_t cycle = sim.reverseOnlineOrder(orderId, body.value("status", std::string("returned")));
    return json{{"order_id", orderId}, {"cycle", cycle}};
  });
  adminPost(server, "/online-orders/redeliver", [&sim](const json& body) {
    const std::int64_t orderId = wholeField(body, "order_id", 0);
    return json{{"order_id", orderId}, {"cycle", sim.redeliverOnlineOrder(orderId, textField(body, "delivered_at"))}};
  });
  // The GET routes are registered directly, as they have no body to parse, and so do not pass
  // through adminPost's conversion of exceptions to 400.
  server.Get("/__sim/online-orders", [&sim](const httplib::Request&, httplib::Response& res) {
    res.set_content(sim.onlineOrdersJson().dump(), "application/json");
  });
  adminPost(server, "/faults", [&sim, ok](const json& body) {
    sim.setFaults(faultPlanOf(body));
    return ok;
  });
  adminPost(server, "/revoke", [&sim, ok](const json&) {
    sim.revokeTokens();
    return ok;
  });
  adminPost(server, "/reset", [&sim, ok](const json& body) {
    sim.reset();
    // The demo catalogue is added after the reset and only on request; a bare post just resets.
    if (body.value("demo", false)) sim.addDemoCatalogue();
    return ok;
  });
  server.Get("/__sim/state", [&sim](const httplib::Request&, httplib::Response& res) {
    res.set_content(sim.stateJson().dump(), "application/json");
  });
}

}  // namespace qasirola::sim
