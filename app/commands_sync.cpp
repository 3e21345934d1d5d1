#include <string>

#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/replies.h"
#include "app/session.h"
#include "app/sync_runner.h"
#include "platform/cities.h"
#include "platform/conflicts.h"
#include "platform/pairing.h"
#include "platform/sync_client.h"
#include "platform/sync_status.h"
#include "platform/transport.h"
#include "store/engine.h"

namespace qasirola::app {
namespace {

constexpr const char* PERM = "sync";

bool shopOpen(Session& session) { return session.hasEngine() && !session.engine().isClosed(); }

// The link's status with what only this run of the program knows: a pass running, the network.
Json statusRecord(Session& session, const SyncRunner& runner) {
  Json status = shopOpen(session) ? Json(platform::syncStatus(session.engine().db()))
                                  : Json{{"paired", false},       {"baseUrl", nullptr},   {"storeName", nullptr},
                                         {"deviceName", nullptr}, {"lastSyncAt", nullptr}, {"lastError", nullptr},
                                         {"pendingMovements", 0}, {"openConflicts", 0},   {"onlineError", nullptr}};
  status["syncing"] = runner.syncing();
  status["online"] = runner.online();
  return status;
}

}  // namespace

void addSyncCommands(CommandRegistry& registry, Session& session, SyncRunner& runner) {
  // Read by the top bar of every user and by the settings tab.
  registry.addSync("syncStatus", [&session, &runner](const Json&) { return statusRecord(session, runner); });

  registry.add("pairDevice", [&session, &runner](const Json& args, Reply reply) {
    session.requireActorPermission(PERM);
    if (!shopOpen(session)) return reply.resolve(nullptr);
    const auto baseUrl = platform::normalisePlatformAddress(argText(args, "address"));
    const auto code = argText(args, "code");
    const auto deviceName = optionalText(args, "deviceName").value_or("");
    runner.runOffShop(
        [baseUrl, code, deviceName](platform::ShopAccess& shop) {
          const auto transport = platform::platformTransport(baseUrl);
          platform::pair(shop, *transport, baseUrl, code, deviceName);
          return Json(nullptr);
        },
        [&session, &runner, reply](const Json&, std::exception_ptr error) {
          if (error) return reply.reject(error);
          // The first pass brings the catalogue; a failed one leaves its message in the status. A pass
          // that began before the pairing is let finish, then the new link gets its own.
          auto finish = [&session, &runner, reply] { reply.settle([&] { return statusRecord(session, runner); }); };
          if (runner.syncing()) {
            runner.syncNow([&runner, finish] { runner.syncNow(finish); });
          } else {
            runner.syncNow(finish);
          }
        });
  });

  registry.addSync("unpairDevice", [&session, &runner](const Json&) {
    session.requireActorPermission(PERM);
    platform::unpair(session.engine().db());
    return statusRecord(session, runner);
  });

  // Everybody may ask for a pass; the answer never waits for it.
  registry.addSync("syncNow", [&runner](const Json&) {
    runner.syncNow();
    return Json(nullptr);
  });

  registry.addSync("reportOnline", [&runner](const Json& args) {
    runner.setOnline(argBool(args, "online"));
    return Json(nullptr);
  });

  registry.addSync("listConflicts", [&session](const Json&) {
    return platform::listConflicts(session.requireContext().db);
  });

  registry.addSync("resolveConflict", [&session](const Json& args) {
    session.requireActorPermission(PERM);
    platform::resolveConflict(session.requireContext().db, argText(args, "id"));
    return Json(nullptr);
  });

  registry.addSync("cachedCities", [&session](const Json&) {
    return orNull(platform::cachedCities(session.requireContext().db));
  });

  // Null when the till is not paired; the delivery dialog then keeps the cached list.
  registry.add("fetchCities", [&session, &runner](const Json&, Reply reply) {
    const auto status = platform::syncStatus(session.requireContext().db);
    if (!status.value("paired", false) || !status["baseUrl"].is_string()) return reply.resolve(nullptr);
    runner.runOffShop(
        [baseUrl = status["baseUrl"].get<std::string>()](platform::ShopAccess& shop) {
          const auto transport = platform::platformTransport(baseUrl);
          const auto token = platform::SyncClient(shop, *transport).token();
          if (token.empty()) return Json(nullptr);
          return Json(platform::fetchCities(shop, *transport, token));
        },
        [reply](const Json& cities, std::exception_ptr error) {
          if (error) return reply.reject(error);
          reply.resolve(cities);
        });
  });
}

}  // namespace qasirola::app
