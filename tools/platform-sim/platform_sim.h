#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim_types.h"

namespace qasirola::sim {

// A stand-in for the online-store platform, serving the till's calls under
// baseUrl() + "/api/pos-sync/v1" on 127.0.0.1, with admin calls under "/__sim" and faults on demand.
// Every public operation is safe to call from any thread while the server runs.
class PlatformSim {
 public:
  PlatformSim();
  ~PlatformSim();
  PlatformSim(const PlatformSim&) = delete;
  PlatformSim& operator=(const PlatformSim&) = delete;

  // Listens on 127.0.0.1 (0: a free port) on a thread of its own; returns the port.
  // Throws std::runtime_error when the port cannot be taken.
  int start(int port = 0);
  void stop();
  int port() const;
  std::string baseUrl() const;  // "http://127.0.0.1:PORT"

  // Pairing
  std::string issuePairingCode();  // six digits, good for one pairing
  void revokeTokens();

  // Catalogue; each change moves the product past every catalogue cursor handed out before.
  std::int64_t addProduct(SimProduct product);  // returns the product id; variants get ids too
  // Replaces the product's fields; variants are matched by id (0: new), missing ones are removed.
  // Stock is left alone (use setStock). Throws std::invalid_argument for an unknown id.
  void updateProduct(std::int64_t id, SimProduct product);
  void removeVariant(std::int64_t productId, ItemKind kind, std::int64_t variantId);
  std::optional<SimProduct> product(std::int64_t id) const;  // with its current stock
  // Queues a cost hand-off, sent with every catalogue page until the till acknowledges it.
  void handOffCost(std::int64_t productId, std::int64_t costCentimes);

  // Stock; every change is appended to the stock feed.
  void setStock(ItemKind item, std::int64_t id, std::int64_t quantity, std::int64_t reserved);
  std::optional<StockLevel> stock(ItemKind item, std::int64_t id) const;
  std::int64_t feedSeq() const;  // sequence number of the last feed change (0: none)

  // Delivery cities; six are preset.
  void setCities(std::vector<SimCity> cities, std::optional<std::int64_t> defaultCityId);
  // false: POST /customers answers 404, as a platform without that call.
  void setCustomersOffered(bool offered);

  // Website orders, reported by GET /online-orders until the till acknowledges them as applied (a
  // failed one comes again). Throw std::invalid_argument for unknown products, variants or orders.
  std::int64_t deliverOnlineOrder(SimOnlineOrder order);  // the order number; cycle 1
  // `status` "returned" or "cancelled"; returns the cycle reversed.
  std::int64_t reverseOnlineOrder(std::int64_t orderId, const std::string& status = "returned");
  // A reversed order delivered again as a new cycle (`deliveredAt` empty: now); returns the cycle.
  std::int64_t redeliverOnlineOrder(std::int64_t orderId, const std::string& deliveredAt = "");
  std::vector<SimOnlineRecord> onlineRecords() const;  // every report, with the till's answers
  nlohmann::json onlineOrdersJson() const;              // what GET /__sim/online-orders answers

  // Messaging accountant (off at start). A command record as GET /commands hands it out, queued
  // until the till acknowledges it; throws std::invalid_argument without a text id.
  void setWaBot(bool on);
  void queueRemoteCommand(nlohmann::json command);
  nlohmann::json remoteJson() const;  // what GET /__sim/remote answers

  void setFaults(FaultPlan plan);
  void clearFaults();

  // Forgets everything but keeps ids and sequence numbers growing, so a till that knew the old
  // state never takes a new record for an old one.
  void reset();
  void addDemoCatalogue();  // five products with barcodes, one with colours and sizes

  // Inspection: copies taken under the lock.
  std::map<std::string, AppliedMovement> appliedMovements() const;  // by movement id
  std::map<std::string, SimOrder> orders() const;                   // by the till's order id
  std::map<std::int64_t, SimCustomer> customers() const;            // by ref
  std::map<std::string, int> requestCounts() const;  // by call, e.g. "POST /movements"
  nlohmann::json stateJson() const;                  // what GET /__sim/state answers

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qasirola::sim
