/*
 * Drives the shop engine through setup, start-up, saving, backup, restore and close, with its disk
 * and, where timing matters, its clock under the test's control. A shop is made once and copied
 * for each fixture test. Engine callbacks run on io_, which the test pumps by hand on its own
 * thread, while saves are written on a one-thread pool, so an asynchronous result appears once
 * runUntil, runFor or a helper built on them has run. What was really saved is checked by
 * reopening main.qlpos with the device key, apart from the engine's own database.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "store/clock.h"
#include "store/engine.h"
#include "store/pos_error.h"
#include "store/settings.h"
#include "store/temp_folder.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>

namespace qasirola::store {
namespace {

using namespace std::chrono_literals;
using qasirola::testing::TempFolder;
namespace fs = std::filesystem;

constexpr const char* kPassword = "correct horse";
// Read when used: the test programs set the shop's time zone in main, after static initialisation.
std::string todaysBackup() { return "backup-" + localDate() + ".qlpos"; }

// The disk under the store: it can fill up, or hold writes of the shop file until released.
class TestDisk {
 public:
  // Atomic because the test thread flips it while the worker may be inside a write.
  std::atomic<bool> full{false};

  WriteOps ops() {
    auto system = WriteOps::system();
    // The hook keeps a pointer to this disk, so the disk must outlive each store that uses it. It
    // waits first and looks at full afterwards, so a disk filled during a hold fails the held
    // write on release.
    return WriteOps{[this, system](int fd, const void* data, std::size_t size) -> ssize_t {
                      waitWhileHeld();
                      if (full) {
                        errno = ENOSPC;
                        return -1;
                      }
                      return system.write(fd, data, size);
                    },
                    system.fsync};
  }
  void hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
    // Cleared here so that writeWaiting reports a write that arrived after this hold, not one from
    // an earlier hold.
    waiting_ = false;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    // Notified after the lock is given up, so a woken writer does not at once block on the mutex
    // again.
    changed_.notify_all();
  }
  // True once a write has reached the held disk.
  bool writeWaiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }

 private:
  void waitWhileHeld() {
    std::unique_lock lock(mutex_);
    if (!held_) return;
    // Set under the mutex before the wait lets go of it. Once writeWaiting returns true, the write
    // is stopped here and nothing of it reaches the file until release.
    waiting_ = true;
    changed_.wait(lock, [&] { return !held_; });
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool waiting_ = false;
};

// The save timer on a clock that moves only when the test says so.
class HandDrivenSaveTimer : public SaveTimer {
 public:
  Clock::time_point now() const override { return now_; }
  void start(Clock::time_point when, std::function<void()> fire) override {
    // There is one slot: a new start replaces the pending call, which is how a fresh commit can
    // push the save back.
    when_ = when;
    fire_ = std::move(fire);
  }
  void cancel() override { fire_ = nullptr; }
  bool pending() const override { return fire_ != nullptr; }

  // Moves the clock on by `span`, running a call that falls due on the way at its own time.
  void advance(Clock::duration span) {
    // With the clock at 0 and a call due at 250 ms, advancing by 1000 ms runs the call while now()
    // reads 250 ms, and then sets the clock to 1000 ms. A call it starts for 900 ms would run in
    // the same advance; one for 1250 ms stays pending.
    const auto until = now_ + span;
    while (fire_ && when_ <= until) {
      // The max keeps the clock from running backwards when the due time has already passed.
      now_ = std::max(now_, when_);
      // The slot is emptied before the call runs, so the call can start the timer again without
      // its new entry being wiped, and pending() is false meanwhile.
      std::exchange(fire_, nullptr)();
    }
    now_ = until;
  }
  Clock::duration elapsed() const { return now_ - Clock::time_point{}; }

 private:
  Clock::time_point now_{};
  Clock::time_point when_{};
  std::function<void()> fire_;
};

// Opens a container with this device's key and reads one setting from it.
std::string settingIn(std::span<const std::uint8_t> container, const DeviceKey& key, std::string_view setting) {
  // Works on the container's bytes alone, so it shows what is on disk whatever a running engine
  // holds in memory.
  auto opened = Vault::openWithDevice(container, key);
  auto db = Database::open(std::move(opened.image));
  return getSetting(*db, setting);
}

// Gives each test its own folder, disk, executors and hand clock. Members are destroyed in reverse
// order, so the store and the pool go before the disk that their write hook points to.
class EngineTest : public ::testing::Test {
 protected:
  // One shop made once (the key derivation is deliberately slow); every test works on a copy.
  static void SetUpTestSuite() {
    shopTemplate_ = new TempFolder();
    asio::io_context io;
    asio::thread_pool pool(1);
    auto store = std::make_shared<VaultStore>(shopTemplate_->path());
    // The name carries ordinary spaces and a no-break space around it, so the first test can see
    // that both kinds are trimmed.
    Engine::setup(store, {io.get_executor(), pool.get_executor()},
                  SetupInput{"  متجر الاختبار\u00A0 ", "Owner", "1234", kPassword},
                  [](Database& db) { setSettings(db, {{"owner_marker", "made by the owner step"}}); });
    // Lets the worker finish before the folder serves as a template, so no test copies it
    // half-written.
    pool.join();
  }
  static void TearDownTestSuite() {
    delete shopTemplate_;
    shopTemplate_ = nullptr;
  }

  void SetUp() override {
    // The copy must come before the store is opened and the key loaded, since the device key
    // arrives with the copied files.
    fs::copy(shopTemplate_->path(), dir_.path(), fs::copy_options::recursive);
    store_ = std::make_shared<VaultStore>(dir_.path(), disk_.ops());
    key_ = *store_->load();
  }
  void TearDown() override {
    // Must come before the join: a write still stopped on a held disk would keep the worker busy,
    // and the join would never return.
    disk_.release();
    pool_.join();
  }

  EngineExecutors executors() { return {io_.get_executor(), pool_.get_executor()}; }
  std::shared_ptr<Engine> bootShopOnHandClock() {
    auto engine = Engine::boot(store_, {io_.get_executor(), pool_.get_executor(), handClock_});
    EXPECT_TRUE(engine);
    // Waits until the start-up's own work on the worker is done, so saves start when asked.
    EXPECT_FALSE(flushAndWait(*engine, false));
    return engine;
  }
  // Moves the hand clock on, then lets a save it started finish.
  void advanceAndSettle(std::shared_ptr<Engine>& engine, std::chrono::milliseconds span) {
    // The advance runs a due call on this thread, which may start a save on the worker. The loop
    // then waits for that save, and the poll runs handlers that are ready without waiting for
    // more.
    handClock_->advance(span);
    runUntil([&] { return !engine->isSaving(); });
    io_.poll();
  }
  std::shared_ptr<Engine> bootShop() {
    auto engine = Engine::boot(store_, executors());
    EXPECT_TRUE(engine);
    return engine;
  }

  // Runs the shop executor on this thread until `done` holds (or a generous time-out).
  template <class Pred>
  void runUntil(Pred done, std::chrono::milliseconds limit = 5000ms) {
    // A time-out returns from this function only; the calling test records the failure and carries
    // on with its next line.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "timed out";
      // Short slices, because a condition such as writeWaiting changes on the worker without
      // posting anything to io_. One long wait would not notice it.
      io_.run_one_for(5ms);
    }
  }
  void runFor(std::chrono::milliseconds span) { io_.run_for(span); }

  std::exception_ptr flushAndWait(Engine& engine, bool force) {
    bool finished = false;
    std::exception_ptr result;
    // The outcome comes through the callback: a null pointer means the save succeeded, otherwise
    // it holds the exception.
    engine.flush(force, [&](std::exception_ptr error) {
      result = error;
      finished = true;
    });
    runUntil([&] { return finished; });
    return result;
  }

  std::string settingInMain(std::string_view setting) { return settingIn(*store_->read("main.qlpos"), key_, setting); }

  static TempFolder* shopTemplate_;
  TempFolder dir_;
  TestDisk disk_;
  asio::io_context io_;
  // Keeps io_ from running out of work. Without it, run_one_for and run_for would return at once
  // when nothing is queued, and the context would count as stopped.
  asio::executor_work_guard<asio::io_context::executor_type> work_ = asio::make_work_guard(io_);
  // A single thread, so one held write holds up all later work given to this pool.
  asio::thread_pool pool_{1};
  std::shared_ptr<VaultStore> store_;
  DeviceKey key_;
  // Used by bootShopOnHandClock; an engine from bootShop runs on real time, so those tests wait
  // with runFor and runUntil.
  std::shared_ptr<HandDrivenSaveTimer> handClock_ = std::make_shared<HandDrivenSaveTimer>();
};

TempFolder* EngineTest::shopTemplate_ = nullptr;

TEST_F(EngineTest, SetupSavesTheNewShopWithTheTrimmedNameAndTheOwnerStep) {
  EXPECT_TRUE(Engine::exists(*store_));
  EXPECT_EQ(settingInMain("store_name"), "متجر الاختبار");
  EXPECT_EQ(settingInMain("owner_marker"), "made by the owner step");
  // Setup makes no daily backup; the first start-up does.
  EXPECT_TRUE(store_->list("backup-").empty());
}

TEST(EngineSetup, RefusalsLeaveNoShopAndAnExistingShopIsNotReplaced) {
  TempFolder dir;
  asio::io_context io;
  asio::thread_pool pool(1);
  auto store = std::make_shared<VaultStore>(dir.path());
  const EngineExecutors executors{io.get_executor(), pool.get_executor()};
  const auto ownerStep = [](Database& db) { setSettings(db, {{"owner_marker", "1"}}); };

  // The exception is caught by hand rather than with EXPECT_THROW because its code must be checked
  // as well as its type.
  try {
    Engine::setup(store, executors, {"Shop", "Owner", "1234", "1234567"}, ownerStep);
    FAIL() << "a 7-character password must be refused";
  } catch (const VaultError& e) {
    EXPECT_EQ(e.code(), "password");
  }
  // The owner step itself throws here, after a valid password. The error must reach the caller
  // unchanged, and no shop file may be left behind.
  EXPECT_THROW(Engine::setup(store, executors, {"Shop", "Owner", "12", kPassword},
                             [](Database&) { throw PosError("الرمز السري يجب أن يكون من 4 إلى 8 أرقام."); }),
               PosError);
  EXPECT_FALSE(Engine::exists(*store));
  EXPECT_TRUE(store->list("").empty());
  // The device key made by the first attempt stays and is reused.
  const auto key = store->load();
  ASSERT_TRUE(key);

  // This name is nothing but white space, so it trims to an empty text and the default shop name
  // is used.
  auto engine = Engine::setup(store, executors, {" \t ", "Owner", "1234", kPassword}, ownerStep);
  EXPECT_EQ(store->load()->bytes, key->bytes);
  EXPECT_EQ(getSetting(engine->db(), "store_name"), "متجري");
  // The file's bytes are kept to prove further down that the refused second setup did not rewrite
  // it.
  const auto saved = *store->read("main.qlpos");
  EXPECT_FALSE(engine->isDirty());
  EXPECT_TRUE(engine->lastSavedAt());

  try {
    Engine::setup(store, executors, {"Other", "Owner", "1234", kPassword}, ownerStep);
    FAIL() << "a second setup must be refused";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "already_initialised");
  }
  EXPECT_EQ(*store->read("main.qlpos"), saved);
  pool.join();
}

TEST_F(EngineTest, BootOpensTheShopAndFailsWithoutShopOrDeviceKey) {
  auto engine = bootShop();
  EXPECT_EQ(getSetting(engine->db(), "store_name"), "متجر الاختبار");
  EXPECT_FALSE(engine->isDirty());

  TempFolder empty;
  // No shop is an ordinary outcome and gives a null engine. A shop that is there but cannot be
  // opened throws instead, so callers can tell a first start from a locked shop.
  EXPECT_EQ(Engine::boot(std::make_shared<VaultStore>(empty.path()), executors()), nullptr);

  fs::remove(dir_.path() / "keys" / "device");
  try {
    Engine::boot(store_, executors());
    FAIL() << "booting without the device key must fail";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "device_key_missing");
  }

  // Another device's key does not open the shop.
  store_->save(DeviceKey::generate());
  try {
    Engine::boot(store_, executors());
    FAIL() << "another device's key must not open the shop";
  } catch (const VaultError& e) {
    EXPECT_EQ(e.code(), "locked");
  }
}

TEST_F(EngineTest, TwoStartsOnTheSameDayMakeOneDailyBackupOfTheShop) {
  auto first = bootShop();
  // Read without running io_ first: the backup is already on disk when boot returns.
  const auto backup = store_->read(todaysBackup());
  ASSERT_TRUE(backup);
  EXPECT_EQ(settingIn(*backup, key_, "store_name"), "متجر الاختبار");
  const auto writtenAt = fs::last_write_time(store_->filesFolder() / todaysBackup());

  // This change stays in the first engine's memory, since io_ is not run before the checks below.
  // The second boot reads the file and so still finds the old name there.
  setSettings(first->db(), {{"store_name", "changed later"}});
  auto second = bootShop();
  EXPECT_EQ(store_->list("backup-"), std::vector<std::string>{todaysBackup()});
  // An unchanged write time shows that the second start left the existing backup alone, where
  // equal content could also come from a rewrite.
  EXPECT_EQ(fs::last_write_time(store_->filesFolder() / todaysBackup()), writtenAt);
  // Writing the backup does not touch the working vault or the dirty counter.
  EXPECT_TRUE(first->isDirty());
  EXPECT_EQ(settingInMain("store_name"), "متجر الاختبار");

  setSettings(second->db(), {{"store_name", "saved by the second"}});
  EXPECT_FALSE(flushAndWait(*second, false));
  EXPECT_EQ(settingInMain("store_name"), "saved by the second");
}

// A day's first start on a full disk: the backup cannot be written, the shop opens all the same and
// its save state says why.
TEST_F(EngineTest, AStartOnAFullDiskOpensTheShopAndReportsTheBackupItCouldNotWrite) {
  // Set before booting, so the first write that fails is the one for the backup. Opening the shop
  // needs only reads, which the disk does not stop.
  disk_.full = true;
  auto engine = bootShop();
  ASSERT_TRUE(engine);
  ASSERT_TRUE(engine->lastError());
  // This is the system's text for ENOSPC, so the cause given by the write hook has come through to
  // the save state.
  EXPECT_NE(engine->lastError()->find("No space left on device"), std::string::npos) << *engine->lastError();
  EXPECT_FALSE(store_->contains(todaysBackup()));
  EXPECT_EQ(getSetting(engine->db(), "store_name"), "متجر الاختبار");
}

// Thirty old dated backups plus today's make 31, so one must go, and it is the oldest, 2020-01-01.
TEST_F(EngineTest, DailyBackupsKeepTheNewestThirtyDatedOnesAndNeverTheBeforeRestoreCopies) {
  const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
  std::vector<std::string> dated;
  for (int day = 1; day <= 30; ++day) {
    char name[32];
    std::snprintf(name, sizeof name, "backup-2020-01-%02d.qlpos", day);
    dated.emplace_back(name);
    store_->write(name, old);
  }
  // None of these names has the exact dated form; the last lacks the leading zeros. They neither
  // count towards the thirty nor get deleted.
  const std::vector<std::string> others = {"backup-before-restore-1577836800000.qlpos",
                                           "backup-before-restore-1577836900000.qlpos", "backup-2020-1-1.qlpos"};
  for (const auto& name : others) store_->write(name, old);

  auto engine = bootShop();
  EXPECT_FALSE(store_->contains(dated.front()));
  for (std::size_t i = 1; i < dated.size(); ++i) EXPECT_TRUE(store_->contains(dated[i])) << dated[i];
  for (const auto& name : others) EXPECT_TRUE(store_->contains(name)) << name;
  EXPECT_TRUE(store_->contains(todaysBackup()));

  const auto listed = engine->listBackups();
  // 29 of the old dated backups, today's and the three others: 33 names.
  ASSERT_EQ(listed.size(), 30u + others.size());
  // Sorted when read from the back, so the list itself runs in descending order of name.
  EXPECT_TRUE(std::is_sorted(listed.rbegin(), listed.rend()));
}

TEST_F(EngineTest, ManyCommitsWithinTheDelayGiveOneSaveOfTheLastState) {
  auto engine = bootShop();
  int saves = 0;
  engine->onSaveFinished([&] { ++saves; });
  for (int i = 1; i <= 100; ++i) setSettings(engine->db(), {{"store_name", "name " + std::to_string(i)}});
  EXPECT_TRUE(engine->isDirty());

  // The commits restart the delay, so the save comes one delay after the last of them. The extra
  // 150 ms leaves room for the write.
  runFor(Engine::SAVE_DELAY + 150ms);
  runUntil([&] { return !engine->isSaving() && !engine->isDirty(); });
  // Waits through another full delay, so that a second, needless save would show up in the count.
  runFor(Engine::SAVE_DELAY + 50ms);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(settingInMain("store_name"), "name 100");
  EXPECT_TRUE(engine->lastSavedAt());
}

TEST_F(EngineTest, CommitsComingFasterThanTheDelayAreStillSavedAtLeastEveryTwoSeconds) {
  auto engine = bootShopOnHandClock();
  std::vector<std::chrono::milliseconds> savedAt;
  engine->onSaveFinished([&] {
    EXPECT_FALSE(engine->lastError());
    // Times are taken from the hand clock, so the limits below do not depend on how fast the
    // machine writes.
    savedAt.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(handClock_->elapsed()));
  });
  // A sale every 100 ms for 10 s: each commit restarts the 250 ms delay.
  for (int i = 1; i <= 100; ++i) {
    // With a commit every 100 ms the 250 ms delay never runs out during the loop. Only the upper
    // limit on waiting can start a save, which over 10 s gives at least 10 / 2 = 5 saves.
    setSettings(engine->db(), {{"store_name", "sale " + std::to_string(i)}});
    advanceAndSettle(engine, 100ms);
  }
  ASSERT_GE(savedAt.size(), 5u);
  EXPECT_LE(savedAt.front(), Engine::MAX_SAVE_WAIT);
  for (std::size_t i = 1; i < savedAt.size(); ++i) {
    EXPECT_LE(savedAt[i] - savedAt[i - 1], Engine::MAX_SAVE_WAIT) << "save " << i;
  }
  // The saves must go on to the end of the run, not stop after the first few: the last is no
  // earlier than 8 s.
  EXPECT_GE(savedAt.back(), 10s - Engine::MAX_SAVE_WAIT);

  // Once the commits stop, the last ones follow after the short delay.
  advanceAndSettle(engine, Engine::SAVE_DELAY);
  EXPECT_FALSE(engine->isDirty());
  EXPECT_EQ(settingInMain("store_name"), "sale 100");
}

TEST_F(EngineTest, AFailedSaveIsRetriedOnATimerWithoutWaitingForAnotherCommit) {
  auto engine = bootShopOnHandClock();
  int failures = 0;
  // Counts finished saves that left an error, so a successful save does not raise it.
  engine->onSaveFinished([&] { failures += engine->lastError() ? 1 : 0; });
  disk_.full = true;
  setSettings(engine->db(), {{"store_name", "kept through a full disk"}});
  advanceAndSettle(engine, Engine::SAVE_DELAY);
  EXPECT_EQ(failures, 1);
  EXPECT_TRUE(engine->lastError());

  // While the disk stays full, one attempt per retry delay, not more.
  for (int i = 0; i < 4; ++i) advanceAndSettle(engine, Engine::RETRY_DELAY);
  // The first failure plus four retries, one for each retry delay.
  EXPECT_EQ(failures, 5);
  // One millisecond short of the next retry, so the count must not move. The advance by 1 ms below
  // completes the delay, and by then the disk has room again.
  advanceAndSettle(engine, Engine::RETRY_DELAY - 1ms);
  EXPECT_EQ(failures, 5);

  disk_.full = false;
  advanceAndSettle(engine, 1ms);
  EXPECT_FALSE(engine->lastError());
  EXPECT_FALSE(engine->isDirty());
  EXPECT_EQ(settingInMain("store_name"), "kept through a full disk");
  // Nothing left to save: no more attempts.
  advanceAndSettle(engine, 3 * Engine::RETRY_DELAY);
  EXPECT_EQ(failures, 5);
}

TEST_F(EngineTest, ACommitDuringARunningSaveIsSavedByASecondSaveAfterIt) {
  auto engine = bootShop();
  int saves = 0;
  engine->onSaveFinished([&] { ++saves; });
  setSettings(engine->db(), {{"store_name", "first"}});

  // Held before the flush, so that its write is sure to stop at the disk.
  disk_.hold();
  bool firstDone = false;
  engine->flush(false, [&](std::exception_ptr error) {
    EXPECT_FALSE(error);
    firstDone = true;
  });
  // Once the write has reached the disk, its content is fixed, so the commit made next cannot slip
  // into the first save.
  runUntil([&] { return disk_.writeWaiting(); });
  EXPECT_TRUE(engine->isSaving());
  setSettings(engine->db(), {{"store_name", "second"}});
  disk_.release();

  // The check follows right after the first callback, before io_ runs again and the second save
  // can replace the file.
  runUntil([&] { return firstDone; });
  // The change made during the write is newer than what was written.
  EXPECT_TRUE(engine->isDirty());
  EXPECT_EQ(settingInMain("store_name"), "first");

  // Nobody asks for this second save; the engine starts it because the database is still newer
  // than the file.
  runUntil([&] { return saves == 2 && !engine->isDirty(); });
  EXPECT_EQ(settingInMain("store_name"), "second");
}

TEST_F(EngineTest, SavesRunOneAtATimeInTheOrderTheyWereAskedFor) {
  auto engine = bootShop();
  std::vector<int> finished;
  disk_.hold();
  setSettings(engine->db(), {{"store_name", "a"}});
  engine->flush(false, [&](std::exception_ptr) { finished.push_back(1); });
  setSettings(engine->db(), {{"store_name", "b"}});
  // Queued while the first write is stopped. The list mixes plain and forced requests, and the
  // last has nothing new to write, yet each must answer in its turn.
  engine->flush(false, [&](std::exception_ptr) { finished.push_back(2); });
  engine->flush(true, [&](std::exception_ptr) { finished.push_back(3); });
  engine->flush(false, [&](std::exception_ptr) { finished.push_back(4); });
  runUntil([&] { return disk_.writeWaiting(); });
  EXPECT_TRUE(finished.empty());
  disk_.release();
  runUntil([&] { return finished.size() == 4; });
  EXPECT_EQ(finished, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(settingInMain("store_name"), "b");
}

TEST_F(EngineTest, AFailedWriteSetsLastErrorAndTheNextSuccessfulSaveClearsIt) {
  auto engine = bootShop();
  setSettings(engine->db(), {{"store_name", "unsaved"}});
  disk_.full = true;
  const auto error = flushAndWait(*engine, false);
  ASSERT_TRUE(error);
  // The failure is handed to the callback as a stored exception, so it has to be thrown again here
  // to check its type.
  EXPECT_THROW(std::rethrow_exception(error), StorageError);
  ASSERT_TRUE(engine->lastError());
  EXPECT_NE(engine->lastError()->find("No space left on device"), std::string::npos) << *engine->lastError();
  EXPECT_TRUE(engine->isDirty());
  // Still empty, because booting does not count as a save and the only save so far has failed.
  EXPECT_FALSE(engine->lastSavedAt());
  EXPECT_EQ(settingInMain("store_name"), "متجر الاختبار");

  disk_.full = false;
  // Another setting is changed on purpose. A save writes the whole database, so the earlier
  // unsaved name must reach the file together with it.
  setSettings(engine->db(), {{"receipt_footer", "next change"}});
  runUntil([&] { return !engine->lastError() && !engine->isDirty(); });
  EXPECT_TRUE(engine->lastSavedAt());
  EXPECT_EQ(settingInMain("store_name"), "unsaved");
  EXPECT_EQ(settingInMain("receipt_footer"), "next change");
}

TEST_F(EngineTest, ExportSavesPendingChangesAndGivesAContainerOfTheCurrentShop) {
  auto engine = bootShop();
  setSettings(engine->db(), {{"store_name", "exported"}});
  std::vector<std::uint8_t> exported;
  bool finished = false;
  engine->exportBackup([&](std::vector<std::uint8_t> bytes, std::exception_ptr error) {
    EXPECT_FALSE(error);
    exported = std::move(bytes);
    finished = true;
  });
  runUntil([&] { return finished; });
  EXPECT_FALSE(engine->isDirty());
  EXPECT_EQ(settingInMain("store_name"), "exported");
  EXPECT_EQ(settingIn(exported, key_, "store_name"), "exported");
  // Both containers open to the same shop with the same key, but their bytes differ: the export is
  // not a plain copy of the shop file.
  EXPECT_NE(exported, *store_->read("main.qlpos"));
}

TEST_F(EngineTest, RestoreWithAWrongPasswordWritesNothingAndARightOneKeepsTheOldShopFirstInTheList) {
  auto engine = bootShop();
  std::vector<std::uint8_t> backup;
  // Taken while the shop still has its original name. The change below then makes the backup and
  // the current shop easy to tell apart.
  engine->exportBackup([&](std::vector<std::uint8_t> bytes, std::exception_ptr) { backup = std::move(bytes); });
  runUntil([&] { return !backup.empty(); });
  setSettings(engine->db(), {{"store_name", "after the backup"}});
  ASSERT_FALSE(flushAndWait(*engine, false));
  bool closed = false;
  // The engine is closed first, so that no save of its own can change the files compared from here
  // on.
  engine->close([&](std::exception_ptr error) {
    EXPECT_FALSE(error);
    closed = true;
  });
  runUntil([&] { return closed; });

  // File content and file names are both kept: a refused restore must neither alter the shop nor
  // leave an extra copy behind.
  const auto mainBefore = *store_->read("main.qlpos");
  const auto namesBefore = store_->list("");
  try {
    Engine::restore(store_, executors(), backup, "wrong password");
    FAIL() << "a wrong password must be refused";
  } catch (const VaultError& e) {
    EXPECT_EQ(e.code(), "password");
  }
  const std::vector<std::uint8_t> garbage(100, 7);
  EXPECT_THROW(Engine::restore(store_, executors(), garbage, kPassword), VaultError);
  EXPECT_EQ(*store_->read("main.qlpos"), mainBefore);
  EXPECT_EQ(store_->list(""), namesBefore);

  auto restored = Engine::restore(store_, executors(), backup, kPassword);
  EXPECT_EQ(getSetting(restored->db(), "store_name"), "متجر الاختبار");
  EXPECT_EQ(settingInMain("store_name"), "متجر الاختبار");
  EXPECT_FALSE(restored->isDirty());

  const auto listed = restored->listBackups();
  ASSERT_EQ(listed.size(), 2u);
  // First because the list is in descending order and the letter b after "backup-" sorts above the
  // digits of a dated name.
  EXPECT_TRUE(listed[0].starts_with("backup-before-restore-")) << listed[0];
  EXPECT_EQ(listed[1], todaysBackup());
  // The copy is the former shop file byte for byte, so it still opens with the device key and
  // holds the later name.
  EXPECT_EQ(*store_->read(listed[0]), mainBefore);
  EXPECT_EQ(settingIn(*store_->read(listed[0]), key_, "store_name"), "after the backup");
}

TEST_F(EngineTest, ReadBackupReadsStoredRecordsAndRefusesOtherNames) {
  auto engine = bootShop();
  // Keeps three cases apart: bytes for a stored backup, neither bytes nor error for one that is
  // not there, and an error for a refused name.
  struct Outcome {
    bool finished = false;
    std::optional<std::vector<std::uint8_t>> bytes;
    std::exception_ptr error;
  };
  const auto read = [&](std::string name) {
    Outcome outcome;
    engine->readBackup(name, [&](std::optional<std::vector<std::uint8_t>> bytes, std::exception_ptr error) {
      outcome = {true, std::move(bytes), error};
    });
    runUntil([&] { return outcome.finished; });
    return outcome;
  };

  const auto today = read(todaysBackup());
  EXPECT_FALSE(today.error);
  EXPECT_EQ(today.bytes, store_->read(todaysBackup()));
  const auto missing = read("backup-1999-01-01.qlpos");
  EXPECT_FALSE(missing.error);
  EXPECT_FALSE(missing.bytes);
  // The third name has the right beginning and ending but climbs out of the folder in between, so
  // checking prefix and suffix would not be enough.
  for (const char* name : {"../keys/device", "x/y", "backup-../../keys/device.qlpos", "/etc/passwd"}) {
    const auto refused = read(name);
    EXPECT_FALSE(refused.bytes) << name;
    EXPECT_THROW(std::rethrow_exception(refused.error), std::invalid_argument) << name;
  }
}

TEST_F(EngineTest, ChangingTheRecoveryPasswordSavesAtOnceAndOnlyTheNewPasswordOpensTheNewFile) {
  auto engine = bootShop();
  // Kept from before the change, to show at the end that earlier backups are not sealed again and
  // still need the old password.
  const auto oldBackup = *store_->read(todaysBackup());
  std::exception_ptr result;
  bool finished = false;
  const auto change = [&](std::string password) {
    // Reset on each call, since runUntil would otherwise return at once on the flag left by the
    // call before.
    finished = false;
    engine->changeRecoveryPassword(password, [&](std::exception_ptr error) {
      result = error;
      finished = true;
    });
    runUntil([&] { return finished; });
  };

  change("short");
  ASSERT_TRUE(result);
  EXPECT_THROW(std::rethrow_exception(result), VaultError);

  // The password is not a row in the database, so changing it raises no version. Without a forced
  // save the new password would not reach the file.
  const auto savedBefore = engine->db().savedVersion();
  change("a brand new password");
  EXPECT_FALSE(result);
  EXPECT_FALSE(engine->isDirty());
  EXPECT_TRUE(engine->lastSavedAt());
  EXPECT_EQ(engine->db().savedVersion(), savedBefore);  // forced: written although nothing changed

  const auto main = *store_->read("main.qlpos");
  EXPECT_NO_THROW(Vault::openWithPassword(main, "a brand new password", key_));
  EXPECT_THROW(Vault::openWithPassword(main, kPassword, key_), VaultError);
  EXPECT_NO_THROW(Vault::openWithPassword(oldBackup, kPassword, key_));
}

TEST_F(EngineTest, CloseSavesPendingChangesAndThenClosesTheDatabase) {
  auto engine = bootShop();
  // Left unsaved on purpose, so close has something to write.
  setSettings(engine->db(), {{"store_name", "saved at close"}});
  bool closed = false;
  engine->close([&](std::exception_ptr error) {
    EXPECT_FALSE(error);
    closed = true;
  });
  // A change that lands while the closing save is written is saved too.
  setSettings(engine->db(), {{"receipt_footer", "just before closing"}});
  // Both changes were made before io_ ran, the second after close was called. Close may not report
  // success until the file holds both.
  runUntil([&] { return closed; });
  EXPECT_TRUE(engine->isClosed());
  EXPECT_EQ(settingInMain("store_name"), "saved at close");
  EXPECT_EQ(settingInMain("receipt_footer"), "just before closing");
}

TEST_F(EngineTest, CloseKeepsTheShopOpenWhenItsSaveFails) {
  auto engine = bootShop();
  setSettings(engine->db(), {{"store_name", "not yet saved"}});
  disk_.full = true;
  std::exception_ptr result;
  bool finished = false;
  engine->close([&](std::exception_ptr error) {
    result = error;
    finished = true;
  });
  runUntil([&] { return finished; });
  EXPECT_TRUE(result);
  EXPECT_FALSE(engine->isClosed());
  // The database must still answer after the failed close, because the unsaved name exists nowhere
  // else.
  EXPECT_EQ(getSetting(engine->db(), "store_name"), "not yet saved");

  disk_.full = false;
  // Cleared before the second attempt, or runUntil would return at once with the first attempt's
  // result.
  finished = false;
  engine->close([&](std::exception_ptr error) {
    result = error;
    finished = true;
  });
  runUntil([&] { return finished; });
  EXPECT_FALSE(result);
  EXPECT_TRUE(engine->isClosed());
  // The change that the first close could not write has been kept in memory and reaches the file
  // with the second.
  EXPECT_EQ(settingInMain("store_name"), "not yet saved");
}

}  // namespace
}  // namespace qasirola::store
