/*
 * Moves the till between its phases and guards what may happen in each. Slow work is handed to a
 * worker with the values it needs, and its callbacks change the members and answer the reply.
 * Because the user or shop can change in between, returning work compares the epoch or the engine
 * pointer before it goes on. Start-up, setup and restore share one transition flag, while sign-in
 * and approval share the PIN queue. Phase changes go through `setPhase`, which publishes the
 * snapshot, so the other members have to be updated before it is called.
 */
#include "app/session.h"

#include <utility>

#include "access/approval.h"
#include "access/lockout.h"
#include "access/permissions.h"
#include "access/pin.h"
#include "access/pin_entry.h"
#include "access/users.h"
#include "app/error_reply.h"
#include "app/events.h"
#include "app/replies.h"
#include "app/shop_executor.h"
#include "store/pos_error.h"
#include "store/settings.h"
#include "store/vault.h"
#include "store/vault_store.h"

namespace qasirola::app {
namespace {

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Json actorJson(const store::Actor& actor) {
  return {{"id", actor.id}, {"name", actor.name}, {"role", actor.role}};
}

// Resolved as an ordinary answer, not rejected as an error, so that the wait reaches the screen
// along with the message.
Json pinRefusal(std::int64_t waitMs, std::string message) {
  return {{"ok", false}, {"waitMs", waitMs}, {"message", std::move(message)}};
}

// What a PIN sent while too many others wait for their turn is told: try again in a moment.
constexpr std::int64_t BUSY_WAIT_MS = 1000;

}  // namespace

// The mirror and the timer read `options_`, not the moved-from parameter, which relies on
// `options_` being declared before them in the class.
Session::Session(ShopExecutor& executor, EventPublisher& events, SessionOptions options)
    : executor_(executor),
      events_(events),
      options_(std::move(options)),
      mirror_(std::make_unique<store::BackupMirror>(options_.dataFolder)),
      inactivity_(executor.executor(), options_.inactivityLockAfter, [this] { lockFromIdle(); }) {}

Session::~Session() = default;

store::EngineExecutors Session::engineExecutors() {
  return {executor_.executor(), executor_.workers()};
}

// Whoever calls this must clear `transition_` on every way out, failures included; otherwise later
// setups and restores are refused as busy.
void Session::beginTransition() {
  if (transition_) throw store::PosError(SHOP_BUSY, "busy");
  transition_ = true;
}

// --- start-up --------------------------------------------------------------------------------

void Session::startUp(Reply reply) {
  if (phase_ != "boot") {
    reply.resolve(snapshot());
    return;
  }
  bootWaiters_.push_back(std::move(reply));
  // The first caller starts the boot; those arriving while it runs are only parked in
  // `bootWaiters_` and answered together with the first.
  if (booting_) return;
  booting_ = true;
  transition_ = true;
  executor_.offload(
      [folder = options_.dataFolder, executors = engineExecutors()] {
        auto store = std::make_shared<store::VaultStore>(folder);
        auto engine = store::Engine::boot(store, executors);
        return std::make_pair(std::move(store), std::move(engine));
      },
      [this](auto opened) { finishBoot(std::move(opened.first), std::move(opened.second)); },
      [this](std::exception_ptr error) { failBoot(error); });
}

// A null engine means the folder holds no shop yet. The store is kept in that case too, because
// setup and restore from the setup screen work on it.
void Session::finishBoot(std::shared_ptr<store::VaultStore> store, std::shared_ptr<store::Engine> engine) {
  store_ = std::move(store);
  booting_ = false;
  transition_ = false;
  if (engine) {
    adoptEngine(std::move(engine));
    mirrorNewestDaily();
    setPhase("locked");
  } else {
    setPhase("setup");
  }
  for (auto& waiter : std::exchange(bootWaiters_, {})) waiter.resolve(snapshot());
}

void Session::failBoot(std::exception_ptr error) {
  booting_ = false;
  transition_ = false;
  // Set before `setPhase`, which publishes it in the snapshot and clears it for phases other than
  // "error".
  error_ = describeError(error).message;
  setPhase("error");
  // Callers are resolved, not rejected: a failed boot is a phase whose snapshot carries the error
  // text.
  for (auto& waiter : std::exchange(bootWaiters_, {})) waiter.resolve(snapshot());
}

// Shared by boot, setup and restore. The epoch rises before the new engine is in place, so work
// that began with an earlier shop or user is refused by `resumeContext`. The shop-opened listeners
// run last, when `engine()` already gives the new shop, but before the caller has set the new
// phase.
void Session::adoptEngine(std::shared_ptr<store::Engine> engine) {
  ++epoch_;
  engine_ = std::move(engine);
  // Holds the engine weakly: a strong pointer in the engine's own callback would keep it alive for
  // good.
  engine_->onSaveFinished([this, weak = std::weak_ptr<store::Engine>(engine_)] {
    const auto engine = weak.lock();
    if (!engine) return;
    if (engine->lastError()) {
      events_.publish({{"type", "saveError"}, {"message", *engine->lastError()}});
    } else {
      events_.publish({{"type", "saved"}, {"lastSavedAt", orNull(engine->lastSavedAt())}});
    }
  });
  for (const auto& fn : shopOpened_) fn();
}

// --- setup and restore -----------------------------------------------------------------------

void Session::setupShop(store::SetupInput input, Reply reply) {
  if (phase_ != "setup") throw engine_ ? shopAlreadySetUp() : shopNotReady();
  beginTransition();
  executor_.offload(
      [store = store_, executors = engineExecutors(), input = std::move(input)] {
        // The owner is created as part of the setup step, then read back below, because signing in
        // needs the stored id.
        auto engine = store::Engine::setup(store, executors, input, [&](store::Database& db) {
          access::createUser(db, {input.ownerName, "owner", input.ownerPin});
        });
        // The owner is the shop's only user.
        const auto owner = engine->db().get("SELECT id, name, role FROM users WHERE role = 'owner' AND active = 1");
        return std::make_pair(std::move(engine),
                              store::Actor{owner->at("id").get<std::string>(), owner->at("name").get<std::string>(),
                                           owner->at("role").get<std::string>()});
      },
      [this, reply](auto created) {
        transition_ = false;
        adoptEngine(std::move(created.first));
        // Signs the new owner in without a PIN and opens the settings screen. The epoch rises
        // twice here, once for the shop and once for the user: from 0 to 2 on a first setup.
        signInAs(created.second, "settings");
        reply.resolve(snapshot());
      },
      [this, reply](std::exception_ptr error) {
        transition_ = false;
        reply.reject(error);
      });
}

void Session::requireRestoreAllowed() {
  if (actor_) {
    requireActorPermission("backup");
  } else if (phase_ != "setup") {
    // From the lock screen nobody may replace the shop: only the setup screen (no shop yet) or a
    // signed-in owner restores.
    throw store::PosError(SIGN_IN_FIRST);
  }
}

void Session::restoreShop(std::vector<std::uint8_t> backup, std::string recoveryPassword, Reply reply) {
  // Checked before the transition begins, so a refusal leaves the flag untouched.
  requireRestoreAllowed();
  beginTransition();
  if (!engine_) {
    restoreAfterCheck(std::move(backup), std::move(recoveryPassword), std::move(reply));
    return;
  }
  // A shop is open: make sure the backup opens before closing it, so a wrong password or a damaged
  // file leaves the open shop as it was.
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::move(backup));
  executor_.offload(
      [bytes, recoveryPassword] {
        // A trial opening with a throwaway device key. The result is dropped; what counts is
        // whether it throws.
        store::Vault::openWithPassword(*bytes, recoveryPassword, store::DeviceKey::generate());
      },
      [this, bytes, recoveryPassword, reply]() {
        engine_->close([this, bytes, recoveryPassword, reply](std::exception_ptr error) {
          if (error) {
            // The shop could not be closed, so `engine_` is kept and the session goes on with it.
            transition_ = false;
            reply.reject(error);
            return;
          }
          engine_.reset();
          // Work begun with the closed shop is outdated from here on, even before the restored one
          // is adopted, which raises the epoch again.
          ++epoch_;
          restoreAfterCheck(std::move(*bytes), recoveryPassword, reply);
        });
      },
      [this, reply](std::exception_ptr error) {
        transition_ = false;
        reply.reject(error);
      });
}

void Session::restoreAfterCheck(std::vector<std::uint8_t> backup, std::string recoveryPassword, Reply reply) {
  // Asked before the restore touches the store. It decides what a failure means: without an
  // earlier shop the setup screen simply stays, with one the shop has to be opened again.
  const bool hadShop = store::Engine::exists(*store_);
  executor_.offload(
      [store = store_, executors = engineExecutors(), backup = std::move(backup), recoveryPassword] {
        return store::Engine::restore(store, executors, backup, recoveryPassword);
      },
      [this, reply](std::shared_ptr<store::Engine> engine) { installRestored(std::move(engine), reply); },
      [this, reply, hadShop](std::exception_ptr error) {
        if (!hadShop) {
          transition_ = false;
          reply.reject(error);
          return;
        }
        // The shop was closed for a restore that failed after all: open it again as it was.
        executor_.offload([store = store_, executors = engineExecutors()] { return store::Engine::boot(store, executors); },
                          [this, reply, error](std::shared_ptr<store::Engine> engine) {
                            // The reopened shop starts at the lock screen, and the caller still
                            // gets the error of the restore, not a success.
                            transition_ = false;
                            actor_.reset();
                            if (engine) adoptEngine(std::move(engine));
                            setPhase(engine_ ? "locked" : "setup");
                            reply.reject(error);
                          },
                          [this, reply](std::exception_ptr reopenError) {
                            transition_ = false;
                            // Neither the restore nor the reopening worked: the session goes to
                            // phase "error", and the caller gets the reopening failure in place of
                            // the first one.
                            failBoot(reopenError);
                            reply.reject(reopenError);
                          });
      });
}

// Nothing of the previous user carries over: tickets, countdown, signed-in user and screen are
// reset before `setPhase` publishes, so no snapshot pairs the restored shop with the old user.
void Session::installRestored(std::shared_ptr<store::Engine> engine, Reply reply) {
  transition_ = false;
  adoptEngine(std::move(engine));
  approvals_.clear();
  inactivity_.cancel();
  actor_.reset();
  screen_ = "pos";
  setPhase("locked");
  reply.resolve(snapshot());
}

// --- signing in and locking ------------------------------------------------------------------

void Session::signIn(std::string pin, Reply reply) {
  if (!engine_) {
    reply.resolve(pinRefusal(0, "رقم سري غير صحيح"));
    return;
  }
  queuePinCheck(
      reply,
      [this, reply, pin = std::move(pin)](PinQueue::Turn turn) {
        // Looked at again because the check may have waited in the queue while the shop was
        // closed.
        if (!engine_) {
          reply.resolve(pinRefusal(0, "رقم سري غير صحيح"));
          turn.end();
          return;
        }
        auto& db = engine_->db();
        auto start = access::startPinEntry(db, nowMs());
        // PIN entry is refused before any comparison, so no worker is used and the turn passes on
        // straight away.
        if (start.refusal) {
          reply.resolve(pinRefusal(access::pinWaitMs(db, nowMs()), *start.refusal));
          turn.end();
          return;
        }
        executor_.offload(
            [records = std::move(start.records), pin] { return access::matchPin(records, pin); },
            [this, reply, turn, engine = engine_](std::optional<store::Actor> user) {
              // Pointers are compared because a restore may have replaced the shop during hashing.
              // The captured shared pointer keeps the old engine alive, so a new one cannot turn
              // up at the same address.
              if (engine != engine_) throw shopNotReady();
              auto& db = engine->db();
              const auto result = access::finishSignIn(db, user, nowMs());
              if (!result.actor) {
                reply.resolve(pinRefusal(access::pinWaitMs(db, nowMs()), result.error));
              } else {
                signInAs(*result.actor, "pos");
                reply.resolve({{"ok", true}, {"snapshot", snapshot()}});
              }
              // Ends only after `finishSignIn`: the next check reads the lock-out as soon as it
              // starts, so it has to find this outcome already counted.
              turn.end();
            },
            [reply, turn](std::exception_ptr error) {
              // A failed comparison must give up its turn as well, or the queue stays busy and
              // later PINs wait without an answer.
              turn.end();
              reply.reject(error);
            });
      },
      [reply] { reply.resolve(pinRefusal(BUSY_WAIT_MS, access::pinWaitMessage(BUSY_WAIT_MS))); });
}

void Session::queuePinCheck(Reply reply, std::function<void(PinQueue::Turn)> check, std::function<void()> onFull) {
  // The catch covers only what `check` throws while it runs here. Callbacks that come back from a
  // worker later must end the turn themselves. Both hold copies of one turn, so ending it twice
  // does no harm.
  const bool queued = pins_.enqueue([reply, check = std::move(check)](PinQueue::Turn turn) {
    try {
      check(turn);
    } catch (...) {
      turn.end();
      reply.reject(std::current_exception());
    }
  });
  if (!queued) onFull();
}

// Tickets issued to an earlier user are dropped and the epoch rises, so neither a ticket nor a
// pending approval passes to the new user.
void Session::signInAs(const store::Actor& user, std::string screen) {
  ++epoch_;
  approvals_.clear();
  actor_ = user;
  screen_ = std::move(screen);
  inactivity_.restart();
  setPhase("ready");
}

// The epoch rises first, so an approval whose PIN is still being hashed is refused when it
// returns. Without an open shop the phase stays as it is: the setup screen, for example, does not
// turn into a lock screen.
void Session::lock() {
  ++epoch_;
  approvals_.clear();
  inactivity_.cancel();
  screen_ = "pos";
  if (!engine_) return;
  actor_.reset();
  engine_->flush(false);
  setPhase("locked");
}

void Session::lockFromIdle() {
  if (phase_ != "ready") return;
  lock();
  // Sent in addition to the "state" event from `setPhase`, which a lock by hand publishes too;
  // this one marks a lock caused by idleness.
  events_.publish({{"type", "locked"}});
}

void Session::reportActivity() {
  // Input on the lock or setup screen is ignored, so the countdown runs only for a signed-in user.
  if (phase_ == "ready") inactivity_.restart();
}

// --- approvals -------------------------------------------------------------------------------

void Session::approve(std::string cmd, Json args, std::string pin, Reply reply) {
  // Worked out before queueing, so a call with nobody signed in throws straight to the caller and
  // takes no place in the queue.
  const auto scope = subjects_.scope(requireContext(), cmd, args);
  queuePinCheck(
      reply,
      [this, reply, epoch = epoch_, scope, pin = std::move(pin)](PinQueue::Turn turn) {
        // The epoch was captured when the approval was asked for. If that was 7 and the till was
        // locked while this check waited, `epoch_` is at least 8 and this throws; `queuePinCheck`
        // then ends the turn and rejects the reply.
        const auto ctx = resumeContext(epoch);
        auto start = access::startPinEntry(ctx.db, nowMs());
        if (start.refusal) {
          reply.resolve(pinRefusal(access::pinWaitMs(ctx.db, nowMs()), *start.refusal));
          turn.end();
          return;
        }
        executor_.offload(
            [records = std::move(start.records), pin] { return access::matchPin(records, pin); },
            [this, reply, turn, epoch, scope](std::optional<store::Actor> user) {
              // The till may have been locked (or another user signed in) while the PIN was hashed.
              const auto ctx = resumeContext(epoch);
              auto& db = ctx.db;
              const auto result = access::finishApproval(db, scope.perm, ctx.actor.id, user, nowMs());
              if (!result.approver) {
                reply.resolve(pinRefusal(access::pinWaitMs(db, nowMs()), result.error));
              } else {
                // The ticket is bound to the user who asked, not to the approver, and to the scope
                // worked out at the start.
                const auto ticket = approvals_.issue(ctx.actor.id, {*result.approver, scope});
                reply.resolve({{"ok", true},
                               {"ticket", ticket},
                               {"approver", actorJson(*result.approver)},
                               {"perm", scope.perm},
                               {"reason", scope.reason}});
              }
              turn.end();
            },
            [reply, turn](std::exception_ptr error) {
              turn.end();
              reply.reject(error);
            });
      },
      [reply] { reply.resolve(pinRefusal(BUSY_WAIT_MS, access::pinWaitMessage(BUSY_WAIT_MS))); });
}

ApprovalGrant Session::redeemApproval(std::string_view ticket, std::string_view cmd, const Json& args) {
  const auto ctx = requireContext();
  // The scope is worked out afresh from the arguments now sent, so a ticket does not fit when they
  // lead to a different scope than the approved one.
  auto grant = approvals_.redeem(ticket, ctx.actor.id, subjects_.scope(ctx, cmd, args));
  if (!grant) throw store::PosError("انتهت صلاحية الموافقة. اطلب موافقة المسؤول من جديد.", "forbidden");
  return std::move(*grant);
}

// --- shutdown --------------------------------------------------------------------------------

void Session::shutdown(std::function<void(std::exception_ptr)> done) {
  inactivity_.cancel();
  approvals_.clear();
  if (!engine_) {
    done(nullptr);
    return;
  }
  engine_->close([this, done = std::move(done)](std::exception_ptr error) {
    // After a failed closing save the engine stays in place, so the shop is still there and
    // shutdown can be called again.
    if (!error) {
      engine_.reset();
      ++epoch_;
    }
    done(error);
  });
}

// --- state -----------------------------------------------------------------------------------

store::DomainContext Session::requireContext() {
  // Both are needed: a shop can be open with nobody signed in, and during a restore the user is
  // still set while the engine is already gone.
  if (!engine_ || !actor_) throw store::PosError(SIGN_IN_FIRST);
  return store::DomainContext{engine_->db(), *actor_, std::nullopt, {}};
}

store::DomainContext Session::resumeContext(std::uint64_t epoch) {
  if (epoch != epoch_) throw store::PosError(SIGN_IN_FIRST);
  return requireContext();
}

void Session::requireActorPermission(std::string_view perm) {
  if (!actor_ || !access::hasPermission(*actor_, perm)) {
    throw store::PosError("ليست لديك صلاحية لهذه العملية.", "forbidden");
  }
}

void Session::mirrorNewestDaily(bool evenIfThere) {
  // There is no store until a boot has succeeded; before that the request is silently dropped.
  if (store_) mirror_->copyNewestDaily(store_, evenIfThere);
}

store::Engine& Session::engine() {
  if (!engine_) throw shopNotReady();
  return *engine_;
}

void Session::setPhase(std::string phase) {
  phase_ = std::move(phase);
  if (phase_ != "error") error_.clear();
  Json event = {{"type", "state"}};
  // The snapshot has no "type" key, so merging it keeps the event's own type.
  event.update(snapshot());
  events_.publish(event);
}

Json Session::snapshot() {
  Json permissions = Json::array();
  // The list follows the signed-in user's role alone and stays an empty array when nobody is
  // signed in; an approval adds nothing to it.
  if (actor_) {
    for (const auto perm : access::permissionsOf(actor_->role)) permissions.push_back(perm);
  }
  return {
      {"phase", phase_},
      {"error", error_},
      {"actor", actor_ ? actorJson(*actor_) : Json(nullptr)},
      {"storeName", engine_ ? store::getSetting(engine_->db(), "store_name") : std::string()},
      {"version", APP_VERSION},
      {"permissions", permissions},
      {"lastError", engine_ ? orNull(engine_->lastError()) : Json(nullptr)},
      {"lastSavedAt", engine_ ? orNull(engine_->lastSavedAt()) : Json(nullptr)},
      {"nativeShell", options_.nativeShell},
      {"screen", screen_},
  };
}

}  // namespace qasirola::app
