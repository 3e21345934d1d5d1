/*
 * Registers the WhatsApp commands, which forward a screen's request to the platform over the
 * stored link. Each handler checks the permission, prepares its arguments and hands withPlatform a
 * small call plus the answer to give when there is no link. withPlatform reads the pairing from
 * the shop's database first, then moves to the runner's off-shop job, where it gets the token,
 * makes the call and passes the result or the error to the reply. Everything the job needs is
 * captured by value because the handler returns before it runs.
 */
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/session.h"
#include "app/sync_runner.h"
#include "platform/messaging.h"
#include "platform/sync_client.h"
#include "platform/sync_status.h"
#include "platform/transport.h"

namespace qasirola::app {
namespace {

constexpr const char* PERM = "whatsapp";

using Call = std::function<Json(platform::PlatformTransport& transport, const std::string& token)>;

// The platform's address while the till is paired, else none.
std::optional<std::string> pairedAddress(Session& session) {
  const auto status = platform::syncStatus(session.requireContext().db);
  // The address is tested as well as the flag because a status can carry null there, and
  // get<std::string>() would throw on it.
  if (!status.value("paired", false) || !status["baseUrl"].is_string()) return std::nullopt;
  return status["baseUrl"].get<std::string>();
}

// `call` on the network thread with the stored token; `unpaired` when there is no link.
void withPlatform(Session& session, SyncRunner& runner, Reply reply, Call call, Json unpaired) {
  const auto baseUrl = pairedAddress(session);
  // Answered at once, without starting an off-shop job. Moving the fallback is fine here because
  // this path returns and the capture below is not reached.
  if (!baseUrl) return reply.resolve(std::move(unpaired));
  runner.runOffShop(
      [baseUrl = *baseUrl, call = std::move(call), unpaired](platform::ShopAccess& shop) {
        const auto transport = platform::platformTransport(baseUrl);
        const auto token = platform::SyncClient(shop, *transport).token();
        // A till that counts as paired but yields no token gets the same fallback as an unpaired
        // one, so waOverview answers {paired: false} in both cases. Both returns of this lambda
        // must stay plain Json, or its return type can no longer be deduced.
        if (token.empty()) return unpaired;
        return call(*transport, token);
      },
      [reply](const Json& result, std::exception_ptr error) {
        // The return matters: without it a failed call would go on to resolve a reply already
        // rejected.
        if (error) return reply.reject(error);
        reply.resolve(result);
      });
}

}  // namespace

void addWhatsappCommands(CommandRegistry& registry, Session& session, SyncRunner& runner) {
  // An unpaired till answers {paired: false}: its screen shows the presentation only.
  registry.add("waOverview", [&session, &runner](const Json&, Reply reply) {
    session.requireActorPermission(PERM);
    withPlatform(
        session, runner, reply,
        [](platform::PlatformTransport& transport, const std::string& token) {
          Json overview = platform::waOverview(transport, token);
          // Added here so that the screen can tell this answer from the unpaired one by a single
          // field.
          overview["paired"] = true;
          return overview;
        },
        Json{{"paired", false}});
  });

  registry.add("waConnect", [&session, &runner](const Json&, Reply reply) {
    session.requireActorPermission(PERM);
    withPlatform(
        session, runner, reply,
        [](platform::PlatformTransport& transport, const std::string& token) {
          return platform::waConnect(transport, token);
        },
        Json{{"ok", false}});
  });

  registry.add("waState", [&session, &runner](const Json&, Reply reply) {
    session.requireActorPermission(PERM);
    withPlatform(
        session, runner, reply,
        [](platform::PlatformTransport& transport, const std::string& token) {
          return platform::waState(transport, token);
        },
        Json{{"status", ""}});
  });

  registry.add("waDisconnect", [&session, &runner](const Json&, Reply reply) {
    session.requireActorPermission(PERM);
    withPlatform(
        session, runner, reply,
        [](platform::PlatformTransport& transport, const std::string& token) {
          platform::waDisconnect(transport, token);
          // Success and an unpaired till both answer null; a failed call differs by rejecting the
          // reply.
          return Json(nullptr);
        },
        Json(nullptr));
  });

  registry.add("waAddContact", [&session, &runner](const Json& args, Reply reply) {
    session.requireActorPermission(PERM);
    // The three values are prepared before withPlatform, so input that makes one of these helpers
    // throw ends the command before any network work. A request without a role is sent through
    // waRole as "manager".
    const auto phone = platform::waPhone(argText(args, "phone"));
    const auto name = platform::waContactName(optionalText(args, "name").value_or(""));
    const auto role = platform::waRole(optionalText(args, "role").value_or("manager"));
    withPlatform(
        session, runner, reply,
        [phone, name, role](platform::PlatformTransport& transport, const std::string& token) {
          platform::waAddContact(transport, token, phone, name, role);
          return Json(nullptr);
        },
        Json(nullptr));
  });

  registry.add("waRemoveContact", [&session, &runner](const Json& args, Reply reply) {
    session.requireActorPermission(PERM);
    // Converted up front for the same reason as the contact fields above, then copied into the
    // job.
    const auto id = platform::waContactId(argText(args, "id"));
    withPlatform(
        session, runner, reply,
        [id](platform::PlatformTransport& transport, const std::string& token) {
          platform::waRemoveContact(transport, token, id);
          return Json(nullptr);
        },
        Json(nullptr));
  });
}

}  // namespace qasirola::app
