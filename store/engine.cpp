/*
 * Runs one open shop: an in-memory database whose commits end up as a sealed record in the store.
 * A commit arms a timer, the timer or flush() queues a job, and startNextSave() takes the jobs one
 * at a time: it freezes the database on the shop executor, seals and writes on the worker, then
 * returns to the shop executor in finishSave(). The queue, flags and timer are touched only on the
 * shop executor and so need no lock. Closing goes through the same queue and repeats until nothing
 * is unsaved.
 */
#include "store/engine.h"


#include <openssl/crypto.h>

#include <algorithm>
#include <asio/post.hpp>
#include <cstdint>
#include <stdexcept>

#include "store/clock.h"
#include "store/error_text.h"
#include "store/settings.h"
#include "store/text.h"

namespace qasirola::store {
namespace {

constexpr std::string_view kMainRecord = VaultStore::MAIN_RECORD;
constexpr std::string_view kBackupPrefix = VaultStore::BACKUP_PREFIX;
// Used by setup() when the entered name is empty after trimming.
constexpr std::string_view kDefaultStoreName = "متجري";
using Clock = std::chrono::steady_clock;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// backup- + YYYY-MM-DD + .qlpos, nothing else (before-restore copies do not match).
bool isDailyBackupName(std::string_view name) {
  // Each '0' stands for any digit and every other character must match itself. The date is not
  // checked against a calendar, so "backup-2024-99-99.qlpos" passes too.
  constexpr std::string_view pattern = "backup-0000-00-00.qlpos";
  if (name.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '0' ? !isDigit(name[i]) : name[i] != pattern[i]) return false;
  }
  return true;
}

// Shares the backup prefix, so listBackups() shows the copy, but fails isDailyBackupName(), so the
// pruning in dailyBackup() does not count or remove it.
std::string beforeRestoreName() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return std::string(kBackupPrefix) + "before-restore-" + std::to_string(ms) + ".qlpos";
}

[[noreturn]] void throwClosed() { throw std::logic_error("the shop is closed"); }

}  // namespace

bool Engine::exists(const VaultStore& store) { return store.contains(kMainRecord); }

// The saveTimer_ initialiser reads the member executors_, because the parameter has been moved
// from by then. That relies on executors_ being declared before saveTimer_.
Engine::Engine(std::shared_ptr<VaultStore> store, EngineExecutors executors, std::unique_ptr<Vault> vault,
               std::unique_ptr<Database> db)
    : store_(std::move(store)),
      executors_(std::move(executors)),
      vault_(std::move(vault)),
      db_(std::move(db)),
      saveTimer_(executors_.saveTimer ? executors_.saveTimer : steadySaveTimer(executors_.shop)) {
  // The callback holds a plain `this`, so it must be unsubscribed before the Engine goes away; the
  // destructor and closeWhenSaved() both see to that.
  unsubscribe_ = db_->onCommit([this] { scheduleSave(); });
}

Engine::~Engine() {
  if (unsubscribe_) unsubscribe_();
  saveTimer_->cancel();
}

// Sole way to construct an Engine: shared_from_this() and weak_from_this() work only once a
// shared_ptr owns the object.
std::shared_ptr<Engine> Engine::make(std::shared_ptr<VaultStore> store, EngineExecutors executors,
                                     std::unique_ptr<Vault> vault, std::unique_ptr<Database> db) {
  return std::shared_ptr<Engine>(new Engine(std::move(store), std::move(executors), std::move(vault), std::move(db)));
}

std::shared_ptr<Engine> Engine::boot(std::shared_ptr<VaultStore> store, EngineExecutors executors) {
  // The lambda confines the mapped file and the device key to the opening; both go out of scope
  // before the database is opened. An empty result means there is no shop yet, while a missing key
  // for an existing file is an error.
  auto opened = [&]() -> std::optional<OpenedVault> {
    auto file = store->readMapped(kMainRecord);
    if (!file) return std::nullopt;
    const auto key = store->load();
    if (!key) throw std::runtime_error("device_key_missing");
    return Vault::openWithDevice(file->bytes(), *key, [&](std::size_t n) { file->release(n); });
  }();
  if (!opened) return nullptr;
  auto db = Database::open(std::move(opened->image));
  auto engine = make(std::move(store), std::move(executors), std::move(opened->vault), std::move(db));
  try {
    engine->dailyBackup();
  } catch (const StorageError&) {
    // A full disk must not keep the shop from opening; the save state says why.
    engine->lastError_ = errorText(std::current_exception());
  }
  return engine;
}

std::shared_ptr<Engine> Engine::setup(std::shared_ptr<VaultStore> store, EngineExecutors executors,
                                      const SetupInput& input, const std::function<void(Database&)>& createOwner) {
  if (exists(*store)) throw std::runtime_error("already_initialised");
  auto key = store->load();
  if (!key) key = DeviceKey::generate();
  // The key is stored before the record that needs it. In the other order, a failure in between
  // would leave a shop that boot() refuses with "device_key_missing".
  store->save(*key);

  // Nothing reaches `files` before the shop is complete, so any refusal below leaves no shop.
  auto vault = Vault::create(*key, input.recoveryPassword);
  auto db = Database::create();
  const std::string name(trimText(input.storeName));
  setSettings(*db, {{"store_name", name.empty() ? std::string(kDefaultStoreName) : name}});
  if (createOwner) createOwner(*db);

  auto engine = make(std::move(store), std::move(executors), std::move(vault), std::move(db));
  engine->saveNow();
  return engine;
}

std::shared_ptr<Engine> Engine::restore(std::shared_ptr<VaultStore> store, EngineExecutors executors,
                                        std::span<const std::uint8_t> backupBytes,
                                        std::string_view recoveryPassword) {
  auto key = store->load();
  if (!key) key = DeviceKey::generate();
  // A refused file or password stops here, before anything is written.
  auto opened = Vault::openWithPassword(backupBytes, recoveryPassword, *key);
  store->save(*key);
  // Must come before saveNow(), which overwrites the main record.
  if (exists(*store)) store->copy(kMainRecord, beforeRestoreName());

  auto db = Database::open(std::move(opened.image));
  auto engine = make(std::move(store), std::move(executors), std::move(opened.vault), std::move(db));
  engine->saveNow();
  return engine;
}

// A failure is thrown to the caller of setup() or restore() instead of being recorded, so no
// Engine is handed out; only success reaches recordResult().
void Engine::saveNow() {
  const auto frozen = db_->freeze();
  writeSealed(kMainRecord, frozen.image);
  recordResult(frozen.version, nullptr);
}

void Engine::writeSealed(std::string_view name, const FrozenImage& image) const {
  store_->writeStreamed(name, [&](const RecordWriter& writeBytes) { vault_->sealTo(image, writeBytes); });
}

asio::any_io_executor Engine::shopWork() const {
  // Work handed to the worker comes back to the shop executor, which must not run out of work
  // (and return from run()) meanwhile.
  return asio::prefer(executors_.shop, asio::execution::outstanding_work.tracked);
}

void Engine::scheduleSave() {
  // An automatic save still waiting in the queue has not taken its snapshot, so it will include
  // this commit. Once it starts the flag is cleared, and later commits arm the timer again.
  if (closed_ || automaticQueued_) return;
  const auto now = saveTimer_->now();
  if (!unsavedSince_) unsavedSince_ = now;
  // With commits every 100 ms from time 0, the one at 1900 ms would move the save to 2150 ms, but
  // the limit holds it at 2000 ms.
  armSaveTimer(std::min(now + SAVE_DELAY, *unsavedSince_ + MAX_SAVE_WAIT));
}

void Engine::armSaveTimer(SaveTimer::Clock::time_point when) {
  // A weak pointer, so that a pending timer does not keep an abandoned Engine alive.
  saveTimer_->start(when, [weak = weak_from_this()] {
    const auto self = weak.lock();
    if (!self || self->closed_) return;
    // Set before startNextSave(), which clears it again if the job starts at once. It stays set
    // only while another save is running.
    self->automaticQueued_ = true;
    self->queue_.push_back({false, {}, true});
    self->startNextSave();
  });
}

void Engine::cancelSaveTimer() { saveTimer_->cancel(); }

void Engine::flush(bool force, Done done) {
  // The job queued below covers whatever the timer was waiting to save.
  cancelSaveTimer();
  queue_.push_back({force, std::move(done)});
  startNextSave();
}

void Engine::startNextSave() {
  // Jobs with nothing to write are answered and skipped; the first real save ends the loop, and
  // finishSave() calls back here for the rest.
  while (!saveRunning_ && !queue_.empty()) {
    auto job = std::move(queue_.front());
    queue_.pop_front();
    if (job.automatic) automaticQueued_ = false;
    if (closed_ || !(job.force || db_->isDirty())) {
      if (!db_->isDirty()) unsavedSince_.reset();
      // Nothing to write; a closed shop has nothing unsaved, but a forced save cannot happen.
      std::exception_ptr error;
      if (closed_ && job.force) error = std::make_exception_ptr(std::logic_error("the shop is closed"));
      // Posted rather than called, so that the callback cannot re-enter this loop.
      if (job.done) asio::post(executors_.shop, [done = std::move(job.done), error] { done(error); });
      continue;
    }

    saveRunning_ = true;
    const auto freezeStart = Clock::now();
    // From here every commit so far is in the snapshot; a later one starts its own wait.
    unsavedSince_.reset();
    auto frozen = std::make_shared<FrozenSnapshot>();
    try {
      *frozen = db_->freeze();
    } catch (...) {
      // The version 0 is never used: recordResult() returns on an error before it reaches
      // markSaved().
      finishSave(0, std::current_exception(), std::move(job.done));
      return;
    }
    lastSaveTimings_.sealing = Clock::now() - freezeStart;

    // The executor is free again: the frozen image is sealed and written on the worker while the
    // shop goes on (what it writes meanwhile goes to copies of the chunks concerned).
    asio::post(executors_.worker, [self = shared_from_this(), shop = shopWork(), frozen = std::move(frozen),
                                   done = std::move(job.done)]() mutable {
      std::exception_ptr error;
      const auto writeStart = Clock::now();
      try {
        self->writeSealed(kMainRecord, frozen->image);
      } catch (...) {
        error = std::current_exception();
      }
      const auto writing = Clock::now() - writeStart;
      // Copied out first, because the snapshot is released on the next step.
      const auto version = frozen->version;
      // The chunks go back before the shop hears of it, so its next writes need no copies.
      frozen.reset();
      asio::post(shop, [self = std::move(self), version, error, writing, done = std::move(done)]() mutable {
        self->lastSaveTimings_.writing = writing;
        self->finishSave(version, error, std::move(done));
      });
    });
    return;
  }
}

// The running flag is cleared and the result recorded before the callbacks, so they see the
// current state and may call flush() themselves. If one of them starts a save, the final
// startNextSave() does nothing.
void Engine::finishSave(std::uint64_t version, std::exception_ptr error, Done done) {
  saveRunning_ = false;
  recordResult(version, error);
  // The unsaved changes must not wait for the next commit, which may never come.
  if (error && !closed_ && db_->isDirty() && queue_.empty() && !saveTimer_->pending()) {
    // Armed only when no queued job or pending timer would retry sooner. A commit in the meantime
    // reschedules the save through scheduleSave().
    armSaveTimer(saveTimer_->now() + RETRY_DELAY);
  }
  if (done) done(error);
  if (saveListener_) saveListener_();
  startNextSave();
}

void Engine::recordResult(std::uint64_t version, std::exception_ptr error) {
  if (error) {
    // The database stays dirty, so the next save writes it again.
    lastError_ = errorText(error);
    return;
  }
  // Marks the snapshot's version and not the present state, since commits may have arrived while
  // it was being written.
  db_->markSaved(version);
  lastSavedAt_ = nowIso();
  lastError_.reset();
}

void Engine::exportBackup(BytesDone done) {
  flush(false, [self = shared_from_this(), done = std::move(done)](std::exception_ptr error) {
    // A job that is not forced reports success on a closed shop, because there is nothing to save.
    // An export still needs the database, so that success becomes a failure here.
    if (!error && self->closed_) error = std::make_exception_ptr(std::logic_error("the shop is closed"));
    if (error) {
      done({}, error);
      return;
    }
    std::vector<std::uint8_t> container;
    try {
      // Takes a new snapshot on the shop executor, so the container also holds commits made after
      // the save's own snapshot.
      container = self->vault_->seal(self->db_->freeze().image);
    } catch (...) {
      done({}, std::current_exception());
      return;
    }
    done(std::move(container), nullptr);
  });
}

// Leaves the main record and the dirty state alone, so a normal save is still due afterwards.
std::vector<std::uint8_t> Engine::sealSnapshot() {
  if (closed_) throwClosed();
  return vault_->seal(db_->freeze().image);
}

void Engine::dailyBackup() {
  if (closed_) throwClosed();
  const std::string name = std::string(kBackupPrefix) + localDate() + ".qlpos";
  // One backup per local date; when today's exists, pruning is skipped as well.
  if (store_->contains(name)) return;
  writeSealed(name, db_->freeze().image);

  auto dated = store_->list(kBackupPrefix);
  std::erase_if(dated, [](const std::string& n) { return !isDailyBackupName(n); });
  // Also keeps the unsigned subtraction below from wrapping. With 32 dated names and 30 kept,
  // indexes 0 and 1 are removed; these are the oldest as long as the store lists names in
  // ascending order, since year-month-day sorts as text by date.
  if (dated.size() <= DAILY_BACKUPS_KEPT) return;
  for (std::size_t i = 0; i < dated.size() - DAILY_BACKUPS_KEPT; ++i) store_->remove(dated[i]);
}

std::vector<std::string> Engine::listBackups() const {
  auto names = store_->list(kBackupPrefix);
  std::reverse(names.begin(), names.end());
  return names;
}

void Engine::readBackup(std::string name, RecordDone done) {
  if (!VaultStore::isRecordName(name)) {
    auto error = std::make_exception_ptr(std::invalid_argument("not a record name: " + name));
    // The refusal is posted too, so `done` never runs inside this call.
    asio::post(executors_.shop, [done = std::move(done), error] { done(std::nullopt, error); });
    return;
  }
  asio::post(executors_.worker, [self = shared_from_this(), shop = shopWork(), name = std::move(name),
                                 done = std::move(done)]() mutable {
    std::optional<std::vector<std::uint8_t>> bytes;
    std::exception_ptr error;
    try {
      bytes = self->store_->read(name);
    } catch (...) {
      error = std::current_exception();
    }
    asio::post(shop, [bytes = std::move(bytes), error, done = std::move(done)]() mutable {
      done(std::move(bytes), error);
    });
  });
}

void Engine::changeRecoveryPassword(std::string newPassword, Done done) {
  if (closed_) {
    asio::post(executors_.shop, [done = std::move(done)] {
      if (done) done(std::make_exception_ptr(std::logic_error("the shop is closed")));
    });
    return;
  }
  // The key derivation takes tens of milliseconds: not on the shop executor.
  asio::post(executors_.worker, [self = shared_from_this(), shop = shopWork(), password = std::move(newPassword),
                                 done = std::move(done)]() mutable {
    std::exception_ptr error;
    try {
      self->vault_->changeRecoveryPassword(password);
    } catch (...) {
      error = std::current_exception();
    }
    // A cleanse the compiler may not drop, unlike a plain memset on a buffer about to be
    // destroyed.
    OPENSSL_cleanse(password.data(), password.size());
    asio::post(shop, [self = std::move(self), error, done = std::move(done)]() mutable {
      if (error) {
        if (done) done(error);
        return;
      }
      // Forced because a new password does not make the database dirty, so an ordinary flush could
      // skip the write. If the shop was closed meanwhile, the forced job reports that as an error.
      self->flush(true, std::move(done));
    });
  });
}

void Engine::close(Done done) {
  if (closed_) {
    asio::post(executors_.shop, [done = std::move(done)] {
      if (done) done(nullptr);
    });
    return;
  }
  cancelSaveTimer();
  flush(false, [self = shared_from_this(), done = std::move(done)](std::exception_ptr error) mutable {
    if (error) {
      // closed_ is still false here, so the shop goes on working and close() can be called again.
      if (done) done(error);
      return;
    }
    self->closeWhenSaved(std::move(done));
  });
}

void Engine::closeWhenSaved(Done done) {
  // Two close() calls can both be waiting on the queue; the second finds the work done and reports
  // success.
  if (closed_) {
    if (done) done(nullptr);
    return;
  }
  // Changes committed while the last save was written must not be lost by closing.
  if (db_->isDirty()) {
    close(std::move(done));
    return;
  }
  // Set first, so that any job or timer callback that still arrives finds the shop closed and does
  // not start a save.
  closed_ = true;
  cancelSaveTimer();
  // The exchange empties the member, so the destructor does not unsubscribe a second time.
  if (unsubscribe_) std::exchange(unsubscribe_, nullptr)();
  db_->close();
  if (done) done(nullptr);
}

}  // namespace qasirola::store
