#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.h"
#include "store/save_timer.h"
#include "store/vault.h"
#include "store/vault_store.h"

#include <asio/any_io_executor.hpp>

namespace qasirola::store {

// Where an Engine runs: `shop` is the one executor that owns the shop (every method runs there and
// every completion is called there); `worker` takes the file writes; `saveTimer` times the
// automatic saves (none: the steady clock on `shop`).
struct EngineExecutors {
  asio::any_io_executor shop;
  asio::any_io_executor worker;
  std::shared_ptr<SaveTimer> saveTimer = nullptr;
};

struct SetupInput {
  std::string storeName;
  std::string ownerName;
  std::string ownerPin;
  std::string recoveryPassword;
};

// How long the last completed save took: `sealing` is the part that held the shop executor (taking
// the frozen image), `writing` the sealing and file write on the worker.
struct SaveTimings {
  std::chrono::nanoseconds sealing{0};
  std::chrono::nanoseconds writing{0};
};

// The open shop: its Database, its Vault and the record store the sealed database lives in. It
// saves after every change (debounced), one save at a time and in order, keeps a daily backup,
// exports backups and changes the recovery password.
//
// The static constructors are synchronous (key derivation, file I/O, opening the database): run
// them on a worker and hand the Engine to the shop executor afterwards. Everything else must be
// called on the shop executor.
class Engine : public std::enable_shared_from_this<Engine> {
 public:
  using Done = std::function<void(std::exception_ptr)>;
  using BytesDone = std::function<void(std::vector<std::uint8_t>, std::exception_ptr)>;
  using RecordDone = std::function<void(std::optional<std::vector<std::uint8_t>>, std::exception_ptr)>;

  static constexpr std::chrono::milliseconds SAVE_DELAY{250};
  // However busy the shop, a commit is saved at most this long after it: a steady stream of
  // commits keeps restarting SAVE_DELAY and would otherwise never let a save start.
  static constexpr std::chrono::milliseconds MAX_SAVE_WAIT{2000};
  // After a failed save the shop tries again this long later, also when nothing else changes.
  static constexpr std::chrono::milliseconds RETRY_DELAY{5000};
  static constexpr std::size_t DAILY_BACKUPS_KEPT = 30;

  // True when the store holds a shop ("main.qlpos").
  static bool exists(const VaultStore& store);
  // Opens the shop of this device; nullptr when there is none yet. Fails with "device_key_missing"
  // when the shop's file is there but this device's key is not, and with the VaultError of a file
  // that does not open. Writes today's backup when it is missing; when that fails for want of room
  // the shop opens all the same, with the failure as its lastError.
  static std::shared_ptr<Engine> boot(std::shared_ptr<VaultStore> store, EngineExecutors executors);
  // Creates a new shop. `createOwner` adds the owner's account to the new database (it belongs to
  // the access rules above this layer); whatever it throws, like a refused password, leaves no
  // shop behind. Fails with "already_initialised" when a shop exists.
  static std::shared_ptr<Engine> setup(std::shared_ptr<VaultStore> store, EngineExecutors executors,
                                       const SetupInput& input, const std::function<void(Database&)>& createOwner);
  // Replaces the shop with the content of a backup file opened with its recovery password. A
  // refused file or password writes nothing; otherwise the current shop file is kept as
  // "backup-before-restore-<ms>.qlpos" and the restored shop is saved for this device.
  static std::shared_ptr<Engine> restore(std::shared_ptr<VaultStore> store, EngineExecutors executors,
                                         std::span<const std::uint8_t> backupBytes,
                                         std::string_view recoveryPassword);

  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Database& db() { return *db_; }
  const Vault& vault() const { return *vault_; }

  // (Re)starts the debounce: a save follows SAVE_DELAY after the last call, but no later than
  // MAX_SAVE_WAIT after the first call not yet covered by a save. Every commit calls it.
  void scheduleSave();
  // Queues a save behind the queued ones; it writes when `force` or the database is dirty. `done`
  // (optional) receives the failure, or nullptr.
  void flush(bool force, Done done = {});
  // Saves when dirty, then hands over a fresh container of the current database.
  void exportBackup(BytesDone done);
  // Writes today's backup when it is missing and keeps the newest DAILY_BACKUPS_KEPT dated ones.
  // Synchronous (boot runs it before the Engine is handed over).
  void dailyBackup();
  // Every backup record, newest name first.
  std::vector<std::string> listBackups() const;
  // One stored record read on the worker; std::invalid_argument (through `done`) for a name that
  // is not a record name.
  void readBackup(std::string name, RecordDone done);
  // New recovery password (derived on the worker), then a forced save.
  void changeRecoveryPassword(std::string newPassword, Done done);
  // Saves when dirty (again while changes keep coming), then detaches from and closes the
  // database. When the save fails the shop stays open and `done` gets the failure.
  void close(Done done);
  // A container of the database as it stands, sealed on the calling (shop) thread, for a place
  // other than the shop's own file when that cannot be written.
  std::vector<std::uint8_t> sealSnapshot();

  bool isClosed() const { return closed_; }
  bool isDirty() const { return !closed_ && db_->isDirty(); }
  bool isSaving() const { return saveRunning_; }
  const std::optional<std::string>& lastSavedAt() const { return lastSavedAt_; }
  const std::optional<std::string>& lastError() const { return lastError_; }
  const SaveTimings& lastSaveTimings() const { return lastSaveTimings_; }
  // Called on the shop executor after every save attempt that wrote or failed (to refresh the
  // save-state shown to the user).
  void onSaveFinished(std::function<void()> listener) { saveListener_ = std::move(listener); }

 private:
  struct QueuedSave {
    bool force;
    Done done;
    bool automatic = false;
  };

  Engine(std::shared_ptr<VaultStore> store, EngineExecutors executors, std::unique_ptr<Vault> vault,
         std::unique_ptr<Database> db);
  static std::shared_ptr<Engine> make(std::shared_ptr<VaultStore> store, EngineExecutors executors,
                                      std::unique_ptr<Vault> vault, std::unique_ptr<Database> db);

  // The save of the static constructors, on their own thread before anything else runs.
  void saveNow();
  // Seals `image` straight into the record `name`, piece by piece. Any thread.
  void writeSealed(std::string_view name, const FrozenImage& image) const;
  void startNextSave();
  void armSaveTimer(SaveTimer::Clock::time_point when);
  void cancelSaveTimer();
  void finishSave(std::uint64_t version, std::exception_ptr error, Done done);
  void recordResult(std::uint64_t version, std::exception_ptr error);
  void closeWhenSaved(Done done);
  asio::any_io_executor shopWork() const;

  std::shared_ptr<VaultStore> store_;
  EngineExecutors executors_;
  std::unique_ptr<Vault> vault_;
  std::unique_ptr<Database> db_;
  std::function<void()> unsubscribe_;

  std::shared_ptr<SaveTimer> saveTimer_;
  // When the oldest commit that no save has taken a snapshot of yet came in.
  std::optional<SaveTimer::Clock::time_point> unsavedSince_;
  // A save started by the timer waits in the queue; it will take every commit made until it starts.
  bool automaticQueued_ = false;
  std::deque<QueuedSave> queue_;
  bool saveRunning_ = false;
  bool closed_ = false;

  std::optional<std::string> lastSavedAt_;
  std::optional<std::string> lastError_;
  SaveTimings lastSaveTimings_;
  std::function<void()> saveListener_;
};

}  // namespace qasirola::store
