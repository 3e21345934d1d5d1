#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim_types.h"

namespace qasirola::sim {

struct Reply {
  int status = 200;
  nlohmann::json body = nlohmann::json::object();
};

Reply errorReply(int status, const std::string& message);

// The messaging accountant's side of the platform (sim_messaging.cpp).
struct SimWaContact {
  std::string id;
  std::string phone;
  std::string name;
  std::string role;
};
struct SimMessaging {
  std::string status = "disconnected";  // "connecting" after a QR was handed out, then "connected"
  std::string connectedPhone;
  int statePolls = 0;
  std::int64_t nextContactId = 1;
  std::vector<SimWaContact> contacts;
  nlohmann::json recent = nlohmann::json::array();  // newest first
};

// Everything the platform knows, and the answers to the till's calls. Not locked: PlatformSim holds
// the one lock around it.
class SimState {
 public:
  SimState();

  // Pairing
  std::string issuePairingCode();
  void revokeTokens() { tokens_.clear(); }
  bool authorised(const std::string& authorizationHeader) const;

  // Catalogue and stock
  std::int64_t addProduct(SimProduct product);
  void updateProduct(std::int64_t id, SimProduct product);
  void removeVariant(std::int64_t productId, ItemKind kind, std::int64_t variantId);
  std::optional<SimProduct> product(std::int64_t id) const;
  void handOffCost(std::int64_t productId, std::int64_t costCentimes);
  void setStock(ItemKind item, std::int64_t id, std::int64_t quantity, std::int64_t reserved);
  std::optional<StockLevel> stock(ItemKind item, std::int64_t id) const;
  std::int64_t feedSeq() const { return feedSeq_; }
  void setCities(std::vector<SimCity> cities, std::optional<std::int64_t> defaultCityId);
  void setCustomersOffered(bool offered) { customersOffered_ = offered; }

  // Website orders; each throws std::invalid_argument for what a shop could not do.
  std::int64_t deliverOnlineOrder(SimOnlineOrder order);  // the order number
  // `status` "returned" or "cancelled"; returns the cycle reversed.
  std::int64_t reverseOnlineOrder(std::int64_t orderId, const std::string& status);
  // A reversed order delivered again, as a new cycle; returns it.
  std::int64_t redeliverOnlineOrder(std::int64_t orderId, const std::string& deliveredAt);
  void reset();
  void addDemoCatalogue();

  // Messaging accountant (sim_remote_commands.cpp): off until switched on; a command stays queued
  // until the till acknowledges it. queueRemoteCommand throws std::invalid_argument without a text id.
  void setWaBot(bool on) { waBot_ = on; }
  void queueRemoteCommand(nlohmann::json command);
  Reply waStatus() const;
  Reply remoteCommands() const;
  Reply remoteCommandsAck(const nlohmann::json& body);
  Reply waDocument(const nlohmann::json& body);
  Reply waCatalog(const nlohmann::json& body);
  Reply dailySummary(const nlohmann::json& body);
  nlohmann::json remoteSnapshot() const;
  void resetRemote();

  // The till's calls
  Reply pair(const nlohmann::json& body);
  Reply movements(const nlohmann::json& body);
  Reply order(const nlohmann::json& body);
  Reply customers(const nlohmann::json& body);
  Reply catalog(const std::optional<std::string>& since, const std::optional<std::string>& costAck,
                const std::optional<std::string>& limit);
  Reply stockFeed(const std::optional<std::string>& after, const std::optional<std::string>& limit,
                  bool rewind);
  Reply cities() const;
  Reply onlineOrders() const;
  Reply onlineOrdersAck(const nlohmann::json& body);
  Reply waOverview() const;
  Reply waConnect();
  Reply waState();
  Reply waDisconnect();
  Reply waAddContact(const nlohmann::json& body);
  Reply waRemoveContact(const std::string& id);
  void addWaRecent(nlohmann::json row);

  // Inspection
  const std::map<std::string, AppliedMovement>& appliedMovements() const { return movements_; }
  const std::map<std::string, SimOrder>& orders() const { return orders_; }
  const std::map<std::int64_t, SimCustomer>& customers() const { return customers_; }
  const std::vector<SimOnlineRecord>& onlineRecords() const { return onlineRecords_; }
  nlohmann::json onlineOrdersSnapshot() const;
  nlohmann::json snapshot() const;

 private:
  struct StoredProduct {
    SimProduct product;  // stock fields are not kept here: stock_ holds them
    std::int64_t version = 0;
  };
  struct CostHandOff {
    std::int64_t handoffId = 0;
    std::int64_t productId = 0;
    std::int64_t cost = 0;
  };
  struct FeedChange {
    std::int64_t seq = 0;
    ItemKind item = ItemKind::product;
    std::int64_t id = 0;
    StockLevel level;  // as it was after this change
  };
  using StockKey = std::pair<ItemKind, std::int64_t>;
  struct DeliveredOrder {
    SimOnlineOrder order;
    std::int64_t cycle = 1;
    bool reversed = false;
  };

  void assignVariantIds(SimProduct& product);
  void registerVariantStock(ItemKind kind, const std::vector<SimVariant>& variants);
  void appendFeed(ItemKind item, std::int64_t id);
  const SimVariant* findVariant(const SimProduct& product, ItemKind kind, std::int64_t id) const;
  nlohmann::json productJson(const StoredProduct& stored) const;
  nlohmann::json applyMovement(const nlohmann::json& movement);
  std::optional<std::int64_t> cityPrice(std::int64_t cityId) const;
  nlohmann::json onlineOrderJson(const DeliveredOrder& delivered) const;

  // Counters that keep growing across reset().
  std::int64_t nextProductId_ = 101;
  std::int64_t nextVariantId_ = 9001;
  std::int64_t nextDeviceId_ = 1;
  std::int64_t nextOrderId_ = 5001;
  std::int64_t nextHandoffId_ = 1;
  std::int64_t catalogVersion_ = 0;
  std::int64_t feedSeq_ = 0;

  std::set<std::string> pairingCodes_;
  std::map<std::string, std::int64_t> tokens_;  // token -> device id
  std::map<std::int64_t, StoredProduct> products_;
  std::map<StockKey, StockLevel> stock_;
  std::vector<FeedChange> feed_;
  std::vector<CostHandOff> costs_;
  std::map<std::string, AppliedMovement> movements_;
  std::map<std::string, SimOrder> orders_;
  std::map<std::int64_t, SimCustomer> customers_;
  std::vector<SimCity> cities_;
  std::optional<std::int64_t> defaultCityId_;
  bool customersOffered_ = true;
  std::map<std::int64_t, DeliveredOrder> onlineOrders_;  // by order number
  std::vector<SimOnlineRecord> onlineRecords_;           // in the order they arose

  // Messaging accountant
  struct RemoteResult {
    nlohmann::json last;  // the latest acknowledgement
    int acks = 0;
  };
  bool waBot_ = false;
  std::vector<nlohmann::json> remoteQueue_;  // not yet acknowledged, in the order queued
  std::map<std::string, RemoteResult> remoteResults_;
  std::vector<nlohmann::json> waDocuments_;
  std::optional<std::string> waCatalogHash_;
  std::size_t waCatalogProducts_ = 0;
  int waCatalogPosts_ = 0;
  std::vector<nlohmann::json> summaries_;
  SimMessaging wa_;
};

}  // namespace qasirola::sim
