/*
 * Registers the commands that list users, add them, switch them on or off and change their PINs.
 * The two PIN commands run in stages: the caller is checked and the arguments copied, the call
 * waits in the session's PIN queue, a worker does the comparing and hashing, and a callback stores
 * the result with its journal entry in one transaction. The GuardedCall, the reply and the queue
 * turn are copied from stage to stage, since the handler has returned long before the last one
 * runs. A full queue is answered through refuseBusy.
 */
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "access/lockout.h"
#include "access/permissions.h"
#include "access/pin_entry.h"
#include "access/pin.h"
#include "access/users.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/guarded.h"
#include "app/session.h"
#include "app/shop_executor.h"
#include "store/database.h"
#include "store/pos_error.h"

namespace qasirola::app {
namespace {

constexpr const char* PERM = "users";

// The active flag goes out as 1 or 0, not as a JSON boolean.
Json userJson(const access::UserRecord& user) {
  return {{"id", user.id},
          {"name", user.name},
          {"role", user.role},
          {"active", user.active ? 1 : 0},
          {"created_at", user.createdAt}};
}

// Wall-clock milliseconds since the epoch; the lockout check and acceptNewPin both take this
// value, so they must keep sharing one clock and unit.
std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Too many PIN comparisons already wait their turn.
void refuseBusy(const Reply& reply) {
  // Sent as a PosError because describeError passes that type's text on as the message, where a
  // plain exception would become the general unexpected error.
  reply.reject(std::make_exception_ptr(store::PosError(access::pinWaitMessage(1000))));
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
  // transaction, in its turn among the shop's PIN comparisons; the insert and its journal entry
  // follow on the shop thread.
  session.approvalSubjects().add("addUser", PERM);
  registry.add("addUser", [&session](const Json& args, Reply reply) {
    const GuardedCall call(session, "addUser", args);
    // Checked before queueing, so a caller without the permission takes no place among the PIN
    // comparisons.
    access::requirePermission(call.context(), PERM);
    access::NewUserInput input{argText(args, "name"), argText(args, "role"), argText(args, "pin")};
    session.queuePinCheck(
        reply,
        [&session, call, reply, input = std::move(input)](PinQueue::Turn turn) {
          // The capture initialisers run here, before the job is handed over, so the worker gets
          // copies of the PIN records and never reads the database itself.
          session.executor().offload(
              [input, records = access::activePinRecords(call.context().db),
               suspended = access::suspendedPinRecords(call.context().db)] {
                return access::prepareUser(input, records, suspended);
              },
              [call, reply, turn](access::PreparedUser prepared) {
                const auto ctx = call.context();
                // The insert and its journal entry share the transaction, so a throw from either
                // leaves neither stored.
                const auto user = ctx.db.tx([&] {
                  auto added = access::addPreparedUser(ctx, prepared);
                  call.journal(ctx);
                  return added;
                });
                reply.resolve(userJson(user));
                // Ended after the insert: a check whose turn starts later reads the PIN records at
                // that point, so it compares with this user's PIN too.
                turn.end();
              },
              [reply, turn](std::exception_ptr error) {
                turn.end();
                reply.reject(error);
              });
        },
        [reply] { refuseBusy(reply); });
  });

  addGuarded(registry, session, "setUserActive", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, PERM);
    access::setUserActive(ctx, argText(args, "userId"), argBool(args, "active"));
    return Json(nullptr);
  });

  // A PIN change compares the new PIN with the others like a sign-in, in its turn (see
  // acceptNewPin for why a PIN found in use counts as a wrong one).
  session.approvalSubjects().add("changeUserPin", PERM);
  registry.add("changeUserPin", [&session](const Json& args, Reply reply) {
    const GuardedCall call(session, "changeUserPin", args);
    auto userId = argText(args, "userId");
    // Takes the target user as well as the context, so the answer can depend on whose PIN is being
    // changed.
    access::requirePinChangeAllowed(call.context(), userId);
    auto pin = argText(args, "pin");
    session.queuePinCheck(
        reply,
        [&session, call, reply, userId = std::move(userId), pin = std::move(pin)](PinQueue::Turn turn) {
          const auto ctx = call.context();
          // Looked up when the turn starts, not when the request arrives, so a lockout that began
          // while this call waited still stops it.
          if (auto locked = access::lockedMessage(ctx.db, nowMs())) throw store::PosError(*locked);
          session.executor().offload(
              [userId, pin, records = access::activePinRecords(ctx.db),
               suspended = access::suspendedPinRecords(ctx.db)] {
                return std::pair{access::hashNewPin(userId, pin, records), access::displacedUsers(suspended, pin)};
              },
              [call, reply, turn, userId](std::pair<std::optional<access::PinHash>, std::vector<std::string>> hashed) {
                const auto ctx = call.context();
                // Called before the transaction opens, so a refusal here means no change is
                // started, and anything it writes is not rolled back with the change. The hash
                // belongs to this callback's own parameter and lives until the callback ends.
                const auto& accepted = access::acceptNewPin(ctx, hashed.first, nowMs());
                ctx.db.tx([&] {
                  // The new hash, the list of displaced users and the journal entry are stored
                  // together or not at all.
                  access::storeChangedPin(ctx, userId, accepted, hashed.second);
                  call.journal(ctx);
                });
                reply.resolve(nullptr);
                turn.end();
              },
              [reply, turn](std::exception_ptr error) {
                turn.end();
                reply.reject(error);
              });
        },
        [reply] { refuseBusy(reply); });
  });
}

}  // namespace qasirola::app
