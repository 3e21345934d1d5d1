#include "access/permissions.h"
#include "access/pin.h"
#include "access/users.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/guarded.h"
#include "app/session.h"
#include "app/shop_executor.h"

namespace qasirola::app {
namespace {

constexpr const char* PERM = "users";

Json userJson(const access::UserRecord& user) {
  return {{"id", user.id},
          {"name", user.name},
          {"role", user.role},
          {"active", user.active ? 1 : 0},
          {"created_at", user.createdAt}};
}

}  // namespace

void addUserCommands(CommandRegistry& registry, Session& session) {
  registry.addSync("listUsers", [&session](const Json&) {
    const auto ctx = session.requireContext();
    access::requirePermission(ctx, PERM);
    Json users = Json::array();
    for (const auto& user : access::listUsers(ctx.db)) users.push_back(userJson(user));
    return users;
  });

  // The new PIN is compared with every active user's and hashed on a worker, outside any
  // transaction; the insert and its journal entry follow on the shop thread.
  registry.add("addUser", [&session](const Json& args, Reply reply) {
    const GuardedCall call(session, args, PERM);
    const auto ctx = call.context();
    access::requirePermission(ctx, PERM);
    access::NewUserInput input{argText(args, "name"), argText(args, "role"), argText(args, "pin")};
    session.executor().offload(
        [input = std::move(input), records = access::activePinRecords(ctx.db)] {
          return access::prepareUser(input, records);
        },
        [call, reply](access::PreparedUser prepared) {
          const auto ctx = call.context();
          const auto user = access::addPreparedUser(ctx, prepared);
          call.journal(ctx);
          reply.resolve(userJson(user));
        },
        [reply](std::exception_ptr error) { reply.reject(error); });
  });

  addGuarded(registry, session, "setUserActive", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::setUserActive(ctx, argText(args, "userId"), argBool(args, "active"));
    return Json(nullptr);
  });

  registry.add("changeUserPin", [&session](const Json& args, Reply reply) {
    const GuardedCall call(session, args, PERM);
    auto userId = argText(args, "userId");
    access::requirePinChangeAllowed(call.context(), userId);
    session.executor().offload([pin = argText(args, "pin")] { return access::newPinHash(pin); },
                               [call, reply, userId](access::PinHash hash) {
                                 const auto ctx = call.context();
                                 access::changeUserPinHashed(ctx, userId, hash);
                                 call.journal(ctx);
                                 reply.resolve(nullptr);
                               },
                               [reply](std::exception_ptr error) { reply.reject(error); });
  });
}

}  // namespace qasirola::app
