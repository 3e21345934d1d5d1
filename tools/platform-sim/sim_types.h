#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qasirola::sim {

// What a stock quantity belongs to on the platform; the wire names are "product", "color", "size".
enum class ItemKind { product, color, size };
std::string itemKindName(ItemKind kind);
std::optional<ItemKind> parseItemKind(const std::string& text);

// Money is held in centimes here and goes over the wire as decimal dirhams.
struct SimVariant {
  std::int64_t id = 0;                        // 0: the simulator gives one
  std::string name;
  std::int64_t priceDelta = 0;                // centimes added to the product's price
  std::optional<std::int64_t> stockQuantity;  // none: the variant's stock is not tracked
};

struct SimProduct {
  std::int64_t id = 0;  // given by the simulator
  std::string name;
  std::string sku;
  std::string barcode;
  std::string category;
  std::string image;
  std::int64_t price = 0;            // centimes
  std::optional<std::int64_t> cost;  // centimes; none: sent as null
  std::string stockType = "tracked"; // or "unlimited"
  bool active = true;
  std::int64_t stockQuantity = 0;    // starting stock; afterwards read it with stock()
  std::int64_t reservedStock = 0;
  std::vector<SimVariant> colors;
  std::vector<SimVariant> sizes;
};

struct StockLevel {
  std::int64_t quantity = 0;
  std::int64_t reserved = 0;
  bool tracked = true;
};

struct SimCity {
  std::int64_t id = 0;
  std::string name;
  std::int64_t price = 0;  // centimes
};

struct AppliedMovement {
  std::string id;
  ItemKind item = ItemKind::product;
  std::int64_t remoteId = 0;
  std::int64_t delta = 0;
  std::string kind;
  int timesReceived = 0;
};

struct SimOrder {
  std::string id;            // the till's id, the idempotency key
  std::int64_t orderId = 0;  // the platform's order number
  std::int64_t totalPrice = 0;  // centimes
  std::string status;
  nlohmann::json payload;    // as first received
  int timesReceived = 0;
};

struct SimCustomer {
  std::int64_t ref = 0;
  std::string phone;
  std::string name;
  std::string at;
  std::int64_t total = 0;  // centimes, as the till sends them
  int timesReceived = 0;
};

// One line of a website order; money in centimes.
struct SimOnlineLine {
  std::int64_t productId = 0;
  std::int64_t colorId = 0;  // 0: none
  std::int64_t sizeId = 0;   // 0: none
  std::int64_t quantity = 1;
  std::optional<std::int64_t> unitPrice;  // none: the product's price with its variants'
  std::optional<std::int64_t> lineTotal;  // none: unit price × quantity
};

// A website order as the delivery company handed it over; money in centimes.
struct SimOnlineOrder {
  std::int64_t orderId = 0;  // 0: the simulator gives one
  std::vector<SimOnlineLine> lines;
  std::optional<std::int64_t> totalPrice;  // none: the lines plus delivery
  std::int64_t deliveryPrice = 0;
  std::string payment = "cod";  // or "paid" (by card)
  std::string customerName;
  std::string customerPhone;
  std::string city;
  std::string address;
  std::string deliveredAt;  // empty: now
};

// One entry of `GET /online-orders`, reported until the till acknowledges it as applied.
struct SimOnlineRecord {
  std::int64_t orderId = 0;
  std::int64_t cycle = 1;
  std::string action;                // "import" or "reverse"
  nlohmann::json record;             // as the till receives it
  std::vector<nlohmann::json> acks;  // each result the till sent for it, in order
  bool applied = false;
};

// Wire names: "timeout", "server_error", "unauthorized", "unprocessable", "broken_json", "drop",
// "applied_then_dropped", "duplicate", "slow".
enum class FaultMode {
  timeout,               // hold the answer for timeoutDelay, then do the work and answer
  server_error,          // 503, nothing done
  unauthorized,          // 401, nothing done
  unprocessable,         // 422 with a message, nothing done
  broken_json,           // do the work, answer 2xx with a truncated body
  drop,                  // close the connection without a complete answer, nothing done
  applied_then_dropped,  // do the work, then answer 503 or drop the connection
  duplicate,             // the stock feed answers from a lower `after`; other calls are not affected
  slow,                  // wait slowDelay, then answer normally
};
std::string faultModeName(FaultMode mode);
std::optional<FaultMode> parseFaultMode(const std::string& text);

struct FaultPlan {
  double rate = 0.0;              // chance (0..1) that a call gets a fault
  std::uint64_t seed = 1;         // same seed and same calls: same faults
  std::vector<FaultMode> modes;   // drawn with equal chance
  std::vector<std::string> paths; // empty: every call; else only these, e.g. "/movements"
  std::chrono::milliseconds timeoutDelay{2000};
  std::chrono::milliseconds slowDelay{300};
  bool unauthorizedRevokes = false;  // a 401 fault also forgets every token
};

}  // namespace qasirola::sim
