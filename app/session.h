#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/approval_subjects.h"
#include "app/approval_tickets.h"
#include "app/command_registry.h"
#include "app/inactivity.h"
#include "app/pin_queue.h"
#include "store/backup_mirror.h"
#include "store/context.h"
#include "store/engine.h"

namespace qasirola::store {
class VaultStore;
}

namespace qasirola::app {

class EventPublisher;
class ShopExecutor;

inline constexpr const char* APP_VERSION = QASIROLA_VERSION;
inline constexpr const char* SIGN_IN_FIRST = "سجّل الدخول أولاً.";

struct SessionOptions {
  std::filesystem::path dataFolder;
  std::chrono::milliseconds inactivityLockAfter = INACTIVITY_LOCK_AFTER;
  bool nativeShell = false;
};

// The program's state at run time: the one open Engine, the phase from start-up to a signed-in
// user, the signed-in user, approvals waiting to be used and the inactivity lock. Everything runs
// on the shop thread; the slow steps (opening and creating the shop, PIN hashing) go to a worker
// and come back. Operations that answer later take a Reply.
class Session {
 public:
  Session(ShopExecutor& executor, EventPublisher& events, SessionOptions options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Opens the shop of this device: phase "locked", or "setup" when there is none, or "error".
  // Runs once; later calls (also while it runs) answer the snapshot once the phase is known.
  void startUp(Reply reply);
  void setupShop(store::SetupInput input, Reply reply);
  // Needs `backup` when somebody is signed in, otherwise phase "setup". The backup is opened
  // before the open shop is closed, so a wrong password or a damaged file leaves it as it was.
  void restoreShop(std::vector<std::uint8_t> backup, std::string recoveryPassword, Reply reply);
  // Refuses a restore by this caller, before the backup is even read.
  void requireRestoreAllowed();
  // {ok: true, snapshot} or {ok: false, waitMs, message}.
  void signIn(std::string pin, Reply reply);
  void lock();
  // A key or pointer event in the front end: the inactivity lock starts counting again.
  void reportActivity();
  // A manager's PIN for one call of a guarded command, `cmd` with `args`: {ok: true, ticket,
  // approver, perm, reason} or {ok: false, waitMs, message}. The ticket covers that call only.
  void approve(std::string cmd, Json args, std::string pin, Reply reply);
  // The approval behind a ticket given to a guarded command; PosError when it does not fit this
  // very call.
  ApprovalGrant redeemApproval(std::string_view ticket, std::string_view cmd, const Json& args);
  // The guarded commands and the words of their approvals.
  ApprovalSubjects& approvalSubjects() { return subjects_; }
  // Runs `check` when no other PIN comparison of this shop is under way (see PinQueue); `check`
  // ends its turn once its outcome is written. A check that throws ends its turn and rejects
  // `reply`; `onFull` answers instead when too many checks wait.
  void queuePinCheck(Reply reply, std::function<void(PinQueue::Turn)> check, std::function<void()> onFull);
  // Last save when dirty, then the shop is closed; `done` gets the failure of that save or null.
  void shutdown(std::function<void(std::exception_ptr)> done);

  // The signed-in user's context; PosError "سجّل الدخول أولاً." when nobody is signed in.
  store::DomainContext requireContext();
  // Changes whenever the signed-in user or the open shop changes: work that left the shop thread
  // (PIN hashing) compares it on return before it touches the context it started from.
  std::uint64_t epoch() const { return epoch_; }
  // requireContext, refused as well when the epoch moved since `epoch`.
  store::DomainContext resumeContext(std::uint64_t epoch);
  // The signed-in user's own permission (an approval does not count); PosError "forbidden".
  void requireActorPermission(std::string_view perm);
  // The open shop; "engine_not_ready" when there is none.
  store::Engine& engine();
  bool hasEngine() const { return engine_ != nullptr; }
  // The open shop shared, for work that must notice when it was closed or replaced meanwhile.
  std::shared_ptr<store::Engine> sharedEngine() const { return engine_; }
  // Runs `fn` on the shop thread each time a shop is opened, set up or restored.
  void onShopOpened(std::function<void()> fn) { shopOpened_.push_back(std::move(fn)); }
  // The second backup place of this machine.
  store::BackupMirror& backupMirror() { return *mirror_; }
  // Copies the newest daily backup to the second place when it lacks it (after a start, when the
  // place is chosen, on the owner's request).
  void mirrorNewestDaily(bool evenIfThere = false);
  Json snapshot();

  const std::string& phase() const { return phase_; }
  const std::optional<store::Actor>& actor() const { return actor_; }
  const InactivityTimer& inactivity() const { return inactivity_; }
  ShopExecutor& executor() { return executor_; }
  const std::filesystem::path& dataFolder() const { return options_.dataFolder; }
  // Whether the page runs in the program's own window (which can print without a dialog).
  bool nativeShell() const { return options_.nativeShell; }

 private:
  void finishBoot(std::shared_ptr<store::VaultStore> store, std::shared_ptr<store::Engine> engine);
  void failBoot(std::exception_ptr error);
  void adoptEngine(std::shared_ptr<store::Engine> engine);
  void installRestored(std::shared_ptr<store::Engine> engine, Reply reply);
  void restoreAfterCheck(std::vector<std::uint8_t> backup, std::string recoveryPassword, Reply reply);
  void signInAs(const store::Actor& user, std::string screen);
  void lockFromIdle();
  void setPhase(std::string phase);
  store::EngineExecutors engineExecutors();
  // Refuses a second start-up, setup or restore while one is running.
  void beginTransition();

  ShopExecutor& executor_;
  EventPublisher& events_;
  SessionOptions options_;

  std::shared_ptr<store::VaultStore> store_;
  std::shared_ptr<store::Engine> engine_;
  std::unique_ptr<store::BackupMirror> mirror_;
  std::string phase_ = "boot";
  std::string error_;
  std::optional<store::Actor> actor_;
  std::string screen_ = "pos";
  ApprovalTickets approvals_;
  ApprovalSubjects subjects_;
  PinQueue pins_;
  InactivityTimer inactivity_;
  std::uint64_t epoch_ = 0;
  bool booting_ = false;
  bool transition_ = false;
  std::vector<Reply> bootWaiters_;
  std::vector<std::function<void()>> shopOpened_;
};

}  // namespace qasirola::app
