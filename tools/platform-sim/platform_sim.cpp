/*
 * Runs the simulator's HTTP server on a thread of its own and gives tests direct access to the
 * state behind it. The constructor registers the routes, start() binds the port and begins
 * listening, and stop() wakes held requests before it joins the thread. The operations on state,
 * faults and counts take the same mutex as the request handlers, so a test's change falls between
 * two calls and never in the middle of one.
 */
#include "platform_sim.h"

#include <stdexcept>

#include "sim_server.h"

namespace qasirola::sim {

PlatformSim::PlatformSim() : impl_(std::make_unique<Impl>()) {
  impl_->addPlatformRoutes();
  addAdminRoutes(impl_->server, *this);
  addRemoteAdminRoutes(impl_->server, *this);
  // In seconds: an idle connection is closed soon instead of occupying a server worker.
  impl_->server.set_keep_alive_timeout(2);
}

// The thread uses impl_, and destroying a std::thread that is still joinable ends the program, so
// it is joined first.
PlatformSim::~PlatformSim() { stop(); }

int PlatformSim::start(int port) {
  // Already started: the requested port is ignored and the current one returned.
  if (impl_->thread.joinable()) return impl_->port;
  // bind_to_port only reports success or failure, so its result is turned into the port or -1 to
  // match bind_to_any_port.
  const int bound = port == 0 ? impl_->server.bind_to_any_port("127.0.0.1")
                              : (impl_->server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) throw std::runtime_error("platform simulator: cannot listen on port " + std::to_string(port));
  impl_->port = bound;
  // Binding was done on the caller's thread, so a taken port throws there and the port number is
  // known before the listening thread exists.
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  return bound;
}

void PlatformSim::stop() {
  {
    // Set under waitMutex so that a request between checking the flag and falling asleep in hold()
    // cannot miss the notification.
    std::lock_guard lock(impl_->waitMutex);
    impl_->stopping = true;
  }
  impl_->waitCondition.notify_all();
  // Makes stop() harmless when the server never started or was stopped before. Held requests were
  // woken first, since the join waits for running handlers and would otherwise last as long as
  // their delays.
  if (impl_->thread.joinable()) {
    impl_->server.stop();
    impl_->thread.join();
  }
}

int PlatformSim::port() const { return impl_->port; }

std::string PlatformSim::baseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

std::string PlatformSim::issuePairingCode() {
  std::lock_guard lock(impl_->mutex);
  return impl_->state.issuePairingCode();
}

void PlatformSim::revokeTokens() {
  std::lock_guard lock(impl_->mutex);
  impl_->state.revokeTokens();
}

std::int64_t PlatformSim::addProduct(SimProduct product) {
  std::lock_guard lock(impl_->mutex);
  return impl_->state.addProduct(std::move(product));
}

void PlatformSim::updateProduct(std::int64_t id, SimProduct product) {
  std::lock_guard lock(impl_->mutex);
  impl_->state.updateProduct(id, std::move(product));
}

void PlatformSim::removeVariant(std::int64_t productId, ItemKind kind, std::int64_t variantId) {
  std::lock_guard lock(impl_->mutex);
  impl_->state.removeVariant(productId, kind, variantId);
}

// Returns a copy, which stays valid after the lock is released.
std::optional<SimProduct> PlatformSim::product(std::int64_t id) const {
  std::lock_guard lock(impl_->mutex);
  return impl_->state.product(id);
}

void PlatformSim::handOffCost(std::int64_t productId, std::int64_t costCentimes) {
  std::lock_guard lock(impl_->mutex);
  impl_->state.handOffCost(productId, costCentimes);
}

void PlatformSim::setStock(ItemKind item, std::int64_t id, std::int64_t quantity, std::int64_t reserved) {
  std::lock_guard lock(impl_->mutex);
  impl_->state.setStock(item, id, quantity, reserved);
}

std::optional<StockLevel> PlatformSim::stock(ItemKind item, std::int64_t id) const {
  std::lock_guard lock(impl_->mutex);
  return impl_->state.stock(item, id);
}

std::int64_t PlatformSim::feedSeq() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->state.feedSeq();
}

void PlatformSim::setCities(std::vector<SimCity> cities, std::optional<std::int64_t> defaultCityId) {
  std::lock_guard lock(impl_->mutex);
  impl_->state.setCities(std::move(cities), defaultCityId);
}

void PlatformSim::setCustomersOffered(bool offered) {
  std::lock_guard lock(impl_->mutex);
  impl_->state.setCustomersOffered(offered);
}

std::int64_t PlatformSim::deliverOnlineOrder(SimOnlineOrder order) {
  std::lock_guard lock(impl_->mutex);
  return impl_->state.deliverOnlineOrder(std::move(order));
}

std::int64_t PlatformSim::reverseOnlineOrder(std::int64_t orderId, const std::string& status) {
  std::lock_guard lock(impl_->mutex);
  return impl_->state.reverseOnlineOrder(orderId, status);
}

std::int64_t PlatformSim::redeliverOnlineOrder(std::int64_t orderId, const std::string& deliveredAt) {
  std::lock_guard lock(impl_->mutex);
  return impl_->state.redeliverOnlineOrder(orderId, deliveredAt);
}

std::vector<SimOnlineRecord> PlatformSim::onlineRecords() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->state.onlineRecords();
}

nlohmann::json PlatformSim::onlineOrdersJson() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->state.onlineOrdersSnapshot();
}

void PlatformSim::setFaults(FaultPlan plan) {
  std::lock_guard lock(impl_->mutex);
  // Seeding with each new plan makes the faults repeat for the same seed and the same order of
  // calls. The seed must be read before the plan is moved away.
  impl_->faultRandom.seed(plan.seed);
  impl_->faults = std::move(plan);
}

// Takes no lock itself because setFaults does, and locking the mutex twice on one thread would
// hang.
void PlatformSim::clearFaults() { setFaults(FaultPlan{}); }

void PlatformSim::reset() {
  std::lock_guard lock(impl_->mutex);
  impl_->state.reset();
  // Assigned directly, as setFaults would try to take the lock already held here.
  impl_->faults = FaultPlan{};
  impl_->requestCounts.clear();
}

void PlatformSim::addDemoCatalogue() {
  std::lock_guard lock(impl_->mutex);
  impl_->state.addDemoCatalogue();
}

std::map<std::string, AppliedMovement> PlatformSim::appliedMovements() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->state.appliedMovements();
}

std::map<std::string, SimOrder> PlatformSim::orders() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->state.orders();
}

std::map<std::int64_t, SimCustomer> PlatformSim::customers() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->state.customers();
}

std::map<std::string, int> PlatformSim::requestCounts() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requestCounts;
}

nlohmann::json PlatformSim::stateJson() const {
  std::lock_guard lock(impl_->mutex);
  // State and request counts are read under one lock, so they describe the same moment.
  nlohmann::json state = impl_->state.snapshot();
  state["requests"] = impl_->requestCounts;
  return state;
}

}  // namespace qasirola::sim
