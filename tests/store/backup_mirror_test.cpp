// The second backup place: whole copies of our own files only, failures recorded rather than
// thrown, and a warning once the last copy is two days old.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "store/backup_mirror.h"
#include "store/pos_error.h"
#include "store/temp_folder.h"
#include "store/vault_store.h"

namespace qasirola::store {
namespace {

namespace fs = std::filesystem;
using qasirola::testing::TempFolder;
using Bytes = std::vector<std::uint8_t>;

// A BackupMirror copies files from a vault store in one temporary folder to a place in another,
// using a clock and disk operations that the tests control. A test changes now_ or disk_, requests
// a copy, calls waitIdle so that the work is finished, and then compares the files, the state and
// the warnings. Both are reached through pointers to the fixture, so a change also affects a
// mirror that already exists. Destroying a mirror and building another over the same data folder
// stands for a restart.
Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A file that cannot be opened gives an empty string, so comparing with a non-empty text also
// catches a missing file.
std::string contentOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Directory iteration has no defined order; sorting makes the result stable.
  std::sort(names.begin(), names.end());
  return names;
}

// The place's disk: it can refuse new files (read-only) or fill up after some bytes.
struct PlaceDisk {
  // Holds the errno value to fail with, such as EROFS; 0 lets opens through.
  std::atomic<int> refuseOpen{0};
  std::atomic<long> roomLeft{-1};  // bytes before ENOSPC; -1: no limit

  // The returned functions keep a pointer to this object, so it must outlive the mirror using
  // them, and changes to its fields take effect at the next call.
  MirrorOps ops() {
    auto system = MirrorOps::system();
    // The system operations are captured by value because the local variable is gone once ops()
    // returns.
    return MirrorOps{[this, system](int dir, const char* name, int flags, mode_t mode) {
                       if (refuseOpen) {
                         errno = refuseOpen;
                         return -1;
                       }
                       return system.openAt(dir, name, flags, mode);
                     },
                     [this, system](int fd, const void* data, std::size_t size) -> ssize_t {
                       if (roomLeft >= 0) {
                         if (roomLeft == 0) {
                           errno = ENOSPC;
                           return -1;
                         }
                         // Writes only what fits, as a filling disk does. With 4 bytes of room and
                         // 18 to write, this call writes 4 and returns 4; the attempt to write the
                         // rest then fails with ENOSPC.
                         size = std::min<std::size_t>(size, static_cast<std::size_t>(roomLeft.load()));
                         roomLeft -= static_cast<long>(size);
                       }
                       return system.write(fd, data, size);
                     },
                     system.fsync};
  }
};

class BackupMirrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::make_shared<VaultStore>(data_.path());
    fs::create_directories(place_);
  }
  std::unique_ptr<BackupMirror> mirror() {
    return std::make_unique<BackupMirror>(data_.path(), [this] { return now_; }, disk_.ops());
  }
  std::vector<std::string> warningCodes(const BackupMirror& mirror) {
    std::vector<std::string> codes;
    for (const auto& w : mirror.warnings()) codes.push_back(w.code);
    return codes;
  }

  // Members are initialised in this order: place_ is built from elsewhere_, so it must stay below
  // it.
  TempFolder data_;
  TempFolder elsewhere_;
  fs::path place_ = elsewhere_.path() / "usb";
  std::shared_ptr<VaultStore> store_;
  PlaceDisk disk_;
  std::string now_ = "2026-03-10T08:00:00.000Z";
};

TEST_F(BackupMirrorTest, CopiesTheNewestDailyAndEachExportWholeAndKeepsThirtyOfEach) {
  store_->write("backup-2026-03-09.qlpos", bytesOf("yesterday"));
  store_->write("backup-2026-03-10.qlpos", bytesOf(std::string(3 << 20, 'd')));
  store_->write("backup-before-restore-1700000000000.qlpos", bytesOf("before"));
  // The place already holds 30 older copies and things that are not ours.
  for (int day = 1; day <= 30; ++day) {
    std::ofstream(place_ / ("backup-2026-02-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + ".qlpos"))
        << "old";
  }
  std::ofstream(place_ / "notes.txt") << "mine";
  // Starts like one of our names but has no date, so it must be neither counted nor deleted.
  std::ofstream(place_ / "backup-weekly.qlpos") << "mine too";

  auto m = mirror();
  // The slash at the end is expected to be dropped from the stored folder.
  m->setFolder(place_.string() + "/");
  EXPECT_EQ(m->state().folder, place_.string());
  m->copyNewestDaily(store_);
  m->waitIdle();
  EXPECT_EQ(contentOf(place_ / "backup-2026-03-10.qlpos"), std::string(3 << 20, 'd'));
  EXPECT_FALSE(fs::exists(place_ / "backup-2026-03-09.qlpos")) << "only the newest";
  EXPECT_FALSE(fs::exists(place_ / "backup-2026-02-01.qlpos")) << "thirty kept";
  EXPECT_TRUE(fs::exists(place_ / "backup-2026-02-02.qlpos"));
  EXPECT_EQ(contentOf(place_ / "notes.txt"), "mine");
  EXPECT_EQ(contentOf(place_ / "backup-weekly.qlpos"), "mine too");
  EXPECT_EQ(m->state().lastCopyAt, now_);
  EXPECT_EQ(m->state().lastCopyName, "backup-2026-03-10.qlpos");
  EXPECT_TRUE(m->warnings().empty());

  m->copyExport("qasirola-backup-2026-03-10.qlpos", std::make_shared<const Bytes>(bytesOf("export one")));
  m->waitIdle();
  EXPECT_EQ(contentOf(place_ / "qasirola-backup-2026-03-10.qlpos"), "export one");

  // A second export of the day that fails half way leaves the first one whole, and no partial file.
  disk_.roomLeft = 4;
  m->copyExport("qasirola-backup-2026-03-10.qlpos", std::make_shared<const Bytes>(bytesOf("export two, longer")));
  m->waitIdle();
  EXPECT_EQ(contentOf(place_ / "qasirola-backup-2026-03-10.qlpos"), "export one");
  for (const auto& name : namesIn(place_)) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
  // Only "full" and not "never", because earlier copies to this place succeeded.
  EXPECT_EQ(warningCodes(*m), std::vector<std::string>{"full"});
}

// A link planted under one of our names is replaced, never followed; names not of ours are refused.
TEST_F(BackupMirrorTest, WritesNothingOutsideThePlace) {
  // Lies beside the place, not in it, so writing through the link or through "../" would change
  // it.
  const fs::path outside = elsewhere_.path() / "precious.txt";
  std::ofstream(outside) << "keep";
  fs::create_symlink(outside, place_ / "qasirola-backup-2026-03-10.qlpos");
  auto m = mirror();
  m->setFolder(place_.string());
  m->copyExport("qasirola-backup-2026-03-10.qlpos", std::make_shared<const Bytes>(bytesOf("copy")));
  m->waitIdle();
  EXPECT_EQ(contentOf(outside), "keep");
  EXPECT_FALSE(fs::is_symlink(place_ / "qasirola-backup-2026-03-10.qlpos"));
  EXPECT_EQ(contentOf(place_ / "qasirola-backup-2026-03-10.qlpos"), "copy");

  // A path upwards, an absolute path, a date with a letter in it, and a container name that is not
  // an export. The refusal comes at the call itself, not later as a recorded problem.
  for (const std::string name : {"../precious.txt", "/tmp/x.qlpos", "qasirola-backup-2026-03-1x.qlpos", "main.qlpos"}) {
    EXPECT_THROW(m->copyExport(name, std::make_shared<const Bytes>()), std::invalid_argument) << name;
  }
}

TEST_F(BackupMirrorTest, RefusesAFolderItCannotUseWithAReason) {
  std::ofstream(elsewhere_.path() / "file") << "x";
  auto m = mirror();
  struct Case {
    std::string folder;
    std::string message;
  };
  // Besides a relative, an absent and a non-folder path, this tries the data folder by way of
  // "..": it must be recognised by where the path leads, not by its spelling. The last two hold a
  // line break and 2000 characters.
  const Case cases[] = {
      {"media/usb", "اكتب المسار الكامل للمجلد، من جذر القرص."},
      {(elsewhere_.path() / "absent").string(), "المجلد غير موجود. وصّل الذاكرة أو القرص ثم أعد المحاولة."},
      {(elsewhere_.path() / "file").string(), "هذا المسار ليس مجلداً."},
      {(data_.path() / "files").string(), "اختر مجلداً خارج مجلد بيانات البرنامج، ويُفضَّل على قرص آخر."},
      {data_.path().string() + "/../" + data_.path().filename().string(),
       "اختر مجلداً خارج مجلد بيانات البرنامج، ويُفضَّل على قرص آخر."},
      {place_.string() + "\n", "مسار المجلد غير صالح."},
      {"/" + std::string(2000, 'a'), "مسار المجلد غير صالح."},
  };
  for (const auto& c : cases) {
    try {
      m->setFolder(c.folder);
      // Records the failure without leaving the test, so the remaining cases are still tried.
      ADD_FAILURE() << "accepted " << c.folder;
    } catch (const PosError& e) {
      EXPECT_EQ(e.what(), c.message) << c.folder;
    }
  }
  // Choosing a folder tries a write there, so a read-only disk is refused at once and no folder is
  // stored.
  disk_.refuseOpen = EROFS;
  EXPECT_THROW(m->setFolder(place_.string()), PosError);
  EXPECT_EQ(m->state().folder, "");
  EXPECT_TRUE(namesIn(place_).empty()) << "the write probe leaves nothing";
}

// The stick pulled out, mounted read-only or full: recorded and shown, never thrown, and the next
// copy that gets through clears it.
TEST_F(BackupMirrorTest, RecordsAPlaceThatIsMissingReadOnlyOrFull) {
  store_->write("backup-2026-03-10.qlpos", bytesOf("today"));
  struct Case {
    std::string expected;
    std::function<void()> breakIt;
    std::function<void()> mendIt;
  };
  const Case cases[] = {
      {"missing", [&] { fs::rename(place_, elsewhere_.path() / "away"); },
       [&] { fs::rename(elsewhere_.path() / "away", place_); }},
      {"not_writable", [&] { disk_.refuseOpen = EROFS; }, [&] { disk_.refuseOpen = 0; }},
      {"full", [&] { disk_.roomLeft = 0; }, [&] { disk_.roomLeft = -1; }},
  };
  for (const auto& c : cases) {
    // A daily copy already in the place would not be copied again, so the one from the previous
    // case has to go first.
    fs::remove(place_ / "backup-2026-03-10.qlpos");
    auto m = mirror();
    m->setFolder(place_.string());
    // Must come after setFolder, which tests the place itself and would refuse a broken one.
    c.breakIt();
    EXPECT_NO_THROW(m->copyNewestDaily(store_));
    m->waitIdle();
    EXPECT_EQ(m->state().problem, c.expected);
    // The problem comes first, followed by "never", as nothing has yet reached the newly chosen
    // place.
    EXPECT_EQ(warningCodes(*m), (std::vector<std::string>{c.expected, "never"}));
    EXPECT_FALSE(m->warnings()[0].message.empty());
    // Known again at the next start.
    m.reset();
    m = mirror();
    EXPECT_EQ(m->state().problem, c.expected);

    c.mendIt();
    m->copyNewestDaily(store_);
    m->waitIdle();
    EXPECT_TRUE(m->warnings().empty()) << c.expected;
    EXPECT_EQ(contentOf(place_ / "backup-2026-03-10.qlpos"), "today");
    // Clearing the folder also forgets the last copy: the next case sets the same place and
    // expects "never" again.
    m->setFolder("");
  }
  if (::geteuid() != 0) {
    // A folder without write rights (root writes anyway, hence the injected EROFS above).
    fs::remove(place_ / "backup-2026-03-10.qlpos");
    auto m = mirror();
    m->setFolder(place_.string());
    // The folder can still be listed and entered, but no file can be created in it.
    fs::permissions(place_, fs::perms::owner_read | fs::perms::owner_exec);
    m->copyNewestDaily(store_);
    m->waitIdle();
    // Restored before the check, so that the temporary folder can be cleaned up whatever the
    // result.
    fs::permissions(place_, fs::perms::owner_all);
    EXPECT_EQ(m->state().problem, "not_writable");
  }
}

TEST_F(BackupMirrorTest, WarnsWhenTheLastCopyIsOlderThanTwoDays) {
  store_->write("backup-2026-03-10.qlpos", bytesOf("today"));
  auto m = mirror();
  m->setFolder(place_.string());
  EXPECT_EQ(warningCodes(*m), std::vector<std::string>{"never"});
  m->copyNewestDaily(store_);
  m->waitIdle();
  // The copy was made on March 10 at 08:00. This is one minute short of 48 hours and gives no
  // warning; 08:01 is one minute past and does.
  now_ = "2026-03-12T07:59:00.000Z";
  EXPECT_TRUE(m->warnings().empty());
  now_ = "2026-03-12T08:01:00.000Z";
  EXPECT_EQ(warningCodes(*m), std::vector<std::string>{"stale"});
  m.reset();
  EXPECT_EQ(warningCodes(*mirror()), std::vector<std::string>{"stale"}) << "after a restart";

  // Starting again the same day copies nothing new: still stale.
  m = mirror();
  // The newest daily in the store is still that of March 10, already in the place, so the time of
  // the last copy does not move.
  m->copyNewestDaily(store_);
  m->waitIdle();
  EXPECT_EQ(warningCodes(*m), std::vector<std::string>{"stale"});
  // A newer daily gives the mirror something to copy, which renews the time and ends the warning.
  store_->write("backup-2026-03-12.qlpos", bytesOf("new day"));
  m->copyNewestDaily(store_);
  m->waitIdle();
  EXPECT_TRUE(m->warnings().empty());
  EXPECT_EQ(m->state().lastCopyName, "backup-2026-03-12.qlpos");
}

}  // namespace
}  // namespace qasirola::store
