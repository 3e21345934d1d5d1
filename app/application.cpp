/*
 * Wires the core together and runs the host's requests against it. The constructor registers the
 * command groups and the sync hooks; shutdown, saveShop and sealShop then post their work to the
 * shop thread. shutdown and sealShop block on a future, whereas saveShop returns at once and
 * reports through its callback. Blocking on the shop thread itself would deadlock, as the posted
 * job could not start until the wait ended.
 */
#include "app/application.h"

#include <memory>
#include <stdexcept>
#include <string_view>

#include "app/commands.h"

namespace qasirola::app {

// Members are built in the order the header declares them, so executor_ and events_ exist before
// session_ receives them; moving those declarations would break this.
Application::Application(SessionOptions options)
    : session_(executor_, events_, options),
      device_(options.dataFolder),
      sync_(session_, events_),
      commands_(executor_) {
  addSessionCommands(commands_, session_);
  addBackupCommands(commands_, session_);
  addSettingsCommands(commands_, session_);
  addUserCommands(commands_, session_);
  addDeviceCommands(commands_, device_, session_, silentPrints_);
  addCatalogCommands(commands_, session_);
  addStockCommands(commands_, session_);
  addAttachmentCommands(commands_, session_);
  addSortChoiceCommands(commands_, device_);
  addCashCommands(commands_, session_);
  addCashBookCommands(commands_, session_);
  addCustomerCommands(commands_, session_);
  addPurchaseCommands(commands_, session_);
  addSellingCommands(commands_, session_);
  addSettingsScreenCommands(commands_, session_);
  addReportCommands(commands_, session_);
  addDocumentCommands(commands_, session_);
  addDocumentRenderCommands(commands_, session_);
  addImportExportCommands(commands_, session_);
  addDeliveryOrderCommands(commands_, session_);
  addOnlineOrderCommands(commands_, session_);
  addSyncCommands(commands_, session_, sync_);
  addWhatsappCommands(commands_, session_, sync_);

  session_.onShopOpened([this] { sync_.scheduleSync(); });
  // What was sold or sent out reaches the platform at once rather than at the next tick.
  commands_.afterSuccess({"postSale", "createDeliveryOrder"}, [this] { sync_.syncNow(); });
}

// Members are destroyed after this body, so the thread is stopped while they all still exist.
Application::~Application() { executor_.stop(); }

Json Application::call(std::string cmd, Json args) { return commands_.call(std::move(cmd), std::move(args)).get(); }

std::exception_ptr Application::shutdown() {
  // Shared with the save callback, which can then deliver the result even after the posted job has
  // returned.
  auto done = std::make_shared<std::promise<std::exception_ptr>>();
  auto result = done->get_future();
  executor_.post([this, done] {
    // Sync goes first because it works on the session that is about to close.
    sync_.shutdown();
    try {
      session_.shutdown([done](std::exception_ptr error) { done->set_value(error); });
    } catch (...) {
      done->set_value(std::current_exception());
    }
  });
  return result.get();
}

void Application::saveShop(std::function<void(std::exception_ptr)> done) {
  executor_.post([this, done = std::move(done)] {
    try {
      session_.engine().flush(false, done);
    } catch (...) {
      // No shop open: nothing to save.
      done(nullptr);
    }
  });
}

std::vector<std::uint8_t> Application::sealShop() {
  return onShopThread([this]() -> std::vector<std::uint8_t> {
    if (!session_.hasEngine()) return {};
    auto& engine = session_.engine();
    // An engine that is already closed gives the same empty result as having none.
    if (engine.isClosed()) return {};
    return engine.sealSnapshot();
  });
}

}  // namespace qasirola::app
