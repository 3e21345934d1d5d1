/*
 * Exercises the vault store on real folders: which record names it accepts, how records are
 * replaced, copied, listed and removed, how the device key is kept, and what survives a failed
 * write. Each test that touches the disk opens a store on its own temporary folder, with records
 * under "files" and the key under "keys". Results are checked through the store and also by
 * looking at the folders directly, since list hides files that are not records. For failures,
 * FailingDisk supplies the write and fsync functions the store is opened with.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <fstream>

#include "store/temp_folder.h"
#include "store/vault_store.h"

namespace qasirola::store {
namespace {

using qasirola::testing::TempFolder;
namespace fs = std::filesystem;

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Shows what is really in the folder, including temporary and foreign files that list leaves out.
// Sorted because a directory iterator gives no fixed order.
std::vector<std::string> entriesOf(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Masks off the file type and keeps the permission bits. If stat fails, the test is marked failed
// and the result is 0.
unsigned modeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

TEST(VaultStoreNames, OnlyTheMainRecordAndSafeBackupNamesAreAccepted) {
  // A backup name needs something between "backup-" and ".qlpos"; dots are fine there, but not two
  // in a row, nor a slash, space or NUL. The NUL case passes its length of 16 explicitly, because
  // a string_view made from the plain literal would end at the NUL and test only "backup-a".
  const struct {
    std::string_view name;
    bool accepted;
  } cases[] = {
      {"main.qlpos", true},
      {"backup-2026-01-31.qlpos", true},
      {"backup-before-restore-1769850000000.qlpos", true},
      {"backup-a_b.c.qlpos", true},
      {"", false},
      {"main", false},
      {"other.qlpos", false},
      {"backup-.qlpos", false},
      {"backup-2026-01-31.txt", false},
      {"../keys/device", false},
      {"backup-../../x.qlpos", false},
      {"backup-a..b.qlpos", false},
      {"x/y", false},
      {"backup-x/y.qlpos", false},
      {"backup-x y.qlpos", false},
      {".main.qlpos.tmp-1-0", false},
      {"/etc/passwd", false},
      {std::string_view("backup-a\0b.qlpos", 16), false},
  };
  for (const auto& c : cases) EXPECT_EQ(VaultStore::isRecordName(c.name), c.accepted) << c.name;
}

TEST(VaultStoreNames, EveryCallRefusesANameOutsideTheRecordFormsAndTouchesNothing) {
  TempFolder dir;
  VaultStore store(dir.path());
  const auto key = DeviceKey::generate();
  // Gives the escaping names a real target: seen from the files folder, "../keys/device" is this
  // key.
  store.save(key);
  const auto keyFile = store.keysFolder() / "device";
  const auto before = fs::last_write_time(keyFile);

  for (std::string_view bad : {"../keys/device", "x/y", "..", "backup-../../keys/device.qlpos"}) {
    EXPECT_THROW(store.read(bad), std::invalid_argument) << bad;
    EXPECT_THROW(store.readMapped(bad), std::invalid_argument) << bad;
    EXPECT_THROW(store.write(bad, bytesOf("overwritten")), std::invalid_argument) << bad;
    EXPECT_THROW(store.remove(bad), std::invalid_argument) << bad;
    // main.qlpos was never written here, so copy must refuse the target name before it notices
    // that the source is absent.
    EXPECT_THROW(store.copy("main.qlpos", bad), std::invalid_argument) << bad;
  }
  ASSERT_TRUE(fs::exists(keyFile));
  // The unchanged time also catches a rewrite with the same bytes, which comparing the key alone
  // would miss.
  EXPECT_EQ(fs::last_write_time(keyFile), before);
  EXPECT_EQ(store.load()->bytes, key.bytes);
  EXPECT_TRUE(entriesOf(store.filesFolder()).empty());
}

// A start lets the part of the mapped shop it has read go; read again, even after the record was
// replaced, those bytes are still the ones it opened.
TEST(VaultStoreFiles, AMappedRecordReleasedAsItIsReadKeepsItsBytes) {
  TempFolder dir;
  VaultStore store(dir.path());
  // 20603 bytes, so the last 4096-byte block is only partly filled.
  std::vector<std::uint8_t> first(5 * 4096 + 123);
  for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<std::uint8_t>(i * 7 + 3);
  store.write("main.qlpos", first);
  auto mapped = store.readMapped("main.qlpos");
  ASSERT_TRUE(mapped);
  // The amounts cover less than one block, a point inside the fourth block (12293), the whole
  // record, and 9000 bytes past its end.
  for (const std::size_t n : {std::size_t{1000}, std::size_t{3 * 4096 + 5}, first.size(), first.size() + 9000}) {
    mapped->release(n);
  }
  // Same size but all zeros, so a mapping that followed the name to the new record would show up
  // in the comparison.
  store.write("main.qlpos", std::vector<std::uint8_t>(first.size(), 0));
  EXPECT_EQ(std::vector<std::uint8_t>(mapped->bytes().begin(), mapped->bytes().end()), first);
}

TEST(VaultStoreFiles, WriteReplacesReadCopiesListSortsByPrefixAndRemoveDeletes) {
  TempFolder dir;
  VaultStore store(dir.path());
  // An absent record is an empty result for the reads, not an error; copying from one throws, as
  // checked further down.
  EXPECT_FALSE(store.read("main.qlpos"));
  EXPECT_FALSE(store.readMapped("main.qlpos"));
  EXPECT_FALSE(store.contains("main.qlpos"));

  store.write("main.qlpos", bytesOf("first"));
  store.write("main.qlpos", bytesOf("second, longer"));
  EXPECT_EQ(*store.read("main.qlpos"), bytesOf("second, longer"));
  // Held open while main.qlpos is replaced below; its size must stay that of the second text, not
  // the third.
  const auto mapped = store.readMapped("main.qlpos");
  ASSERT_TRUE(mapped);
  EXPECT_EQ(std::vector<std::uint8_t>(mapped->bytes().begin(), mapped->bytes().end()), bytesOf("second, longer"));

  store.write("backup-2026-02-01.qlpos", bytesOf("b"));
  store.write("backup-2026-01-31.qlpos", bytesOf("a"));
  store.copy("main.qlpos", "backup-before-restore-1700000000000.qlpos");
  // A copy keeps the bytes it was made from when the source is replaced later.
  store.write("main.qlpos", bytesOf("third"));
  EXPECT_EQ(*store.read("backup-before-restore-1700000000000.qlpos"), bytesOf("second, longer"));
  EXPECT_EQ(mapped->bytes().size(), bytesOf("second, longer").size());

  // The backups were written in another order. Sorting is by text, so the dated names come before
  // "before-restore", digits being lower than letters.
  EXPECT_EQ(store.list("backup-"), (std::vector<std::string>{"backup-2026-01-31.qlpos", "backup-2026-02-01.qlpos",
                                                              "backup-before-restore-1700000000000.qlpos"}));
  // An empty prefix matches every record: main.qlpos and three backups.
  EXPECT_EQ(store.list("").size(), 4u);
  EXPECT_EQ(store.list("backup-2026-02"), (std::vector<std::string>{"backup-2026-02-01.qlpos"}));

  store.remove("backup-2026-01-31.qlpos");
  store.remove("backup-2026-01-31.qlpos");  // already gone: nothing to do
  EXPECT_FALSE(store.read("backup-2026-01-31.qlpos"));
  // The failed copy must not leave backup-x.qlpos behind: with one of the four records removed,
  // the folder has to hold exactly three entries.
  EXPECT_THROW(store.copy("backup-2026-01-31.qlpos", "backup-x.qlpos"), StorageError);

  EXPECT_EQ(modeOf(store.filesFolder() / "main.qlpos"), 0600u);
  // Nothing but the records themselves is left in the folder.
  EXPECT_EQ(entriesOf(store.filesFolder()).size(), 3u);
}

TEST(VaultStoreFiles, LeftoverTemporaryFilesAreIgnoredByListAndRemovedOnOpen) {
  TempFolder dir;
  {
    // The inner scope closes this store before the leftovers are planted, so it is the next
    // opening that has to clear them.
    VaultStore store(dir.path());
    store.write("main.qlpos", bytesOf("good"));
  }
  // The stream is a temporary, so each file is written and closed by the end of its statement.
  for (const char* leftover : {".main.qlpos.tmp-123-0", ".backup-2026-01-01.qlpos.tmp-9-4"}) {
    std::ofstream(dir.path() / "files" / leftover) << "torn";
  }
  std::ofstream(dir.path() / "keys" / ".device.tmp-5-1") << "torn";
  std::ofstream(dir.path() / "files" / "notes.txt") << "not ours";

  // Opening clears temporary files from both folders but leaves notes.txt, which does not have
  // their name form. list shows neither kind.
  VaultStore reopened(dir.path());
  EXPECT_EQ(entriesOf(dir.path() / "files"), (std::vector<std::string>{"main.qlpos", "notes.txt"}));
  EXPECT_TRUE(entriesOf(dir.path() / "keys").empty());
  EXPECT_EQ(reopened.list(""), (std::vector<std::string>{"main.qlpos"}));
  // Planted after opening, so only the filter in list can keep it out.
  std::ofstream(dir.path() / "files" / ".main.qlpos.tmp-7-7") << "torn";
  EXPECT_EQ(reopened.list(""), (std::vector<std::string>{"main.qlpos"}));
}

TEST(VaultStoreKeys, DeviceKeyIsStoredOwnerOnlyAndReadBack) {
  TempFolder dir;
  VaultStore store(dir.path());
  EXPECT_FALSE(store.load());
  const auto key = DeviceKey::generate();
  store.save(key);
  const auto loaded = store.load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->bytes, key.bytes);
  EXPECT_EQ(modeOf(store.keysFolder()), 0700u);
  EXPECT_EQ(modeOf(store.keysFolder() / "device"), 0600u);
  EXPECT_EQ(modeOf(store.filesFolder()), 0700u);
}

// A disk that fills up after a given number of bytes, or whose fsync fails.
struct FailingDisk {
  // Starts at 2^40 bytes, in practice unlimited. Tests change both fields while the store is open,
  // and the next write or fsync sees the new value.
  std::atomic<long long> bytesLeft{1LL << 40};
  std::atomic<bool> fsyncFails{false};
  // The returned functions keep a pointer to this object, so it must outlive the store that uses
  // them.
  WriteOps ops() {
    auto system = WriteOps::system();
    return WriteOps{[this, system](int fd, const void* data, std::size_t size) -> ssize_t {
                      const long long left = bytesLeft.load();
                      if (left <= 0) {
                        errno = ENOSPC;
                        return -1;
                      }
                      // Short writes on the way, as a real disk may give them.
                      const auto n = std::min<std::size_t>({size, static_cast<std::size_t>(left), 3});
                      const ssize_t written = system.write(fd, data, n);
                      // Only bytes really written use up the space; a failed system write returns
                      // -1 and must not add to it.
                      if (written > 0) bytesLeft -= written;
                      return written;
                    },
                    [this, system](int fd) -> int {
                      if (fsyncFails) {
                        errno = EIO;
                        return -1;
                      }
                      return system.fsync(fd);
                    }};
  }
};

TEST(VaultStoreFiles, AFailedWriteKeepsTheOldRecordAndLeavesNoPartialFile) {
  TempFolder dir;
  // Declared before the store so that it is destroyed after it.
  FailingDisk disk;
  VaultStore store(dir.path(), disk.ops());
  store.write("main.qlpos", bytesOf("the old record"));
  ASSERT_EQ(*store.read("main.qlpos"), bytesOf("the old record"));

  // The new text has 30 bytes, so the write fails partway, after some of the data has reached the
  // disk.
  disk.bytesLeft = 5;
  // Caught by hand to look inside the error: it must still carry the errno of the failed write,
  // whatever cleanup did since, and name the record.
  try {
    store.write("main.qlpos", bytesOf("a new record that does not fit"));
    FAIL() << "the write should fail";
  } catch (const StorageError& e) {
    EXPECT_EQ(e.errorNumber(), ENOSPC);
    EXPECT_NE(std::string(e.what()).find("main.qlpos"), std::string::npos);
  }
  EXPECT_EQ(*store.read("main.qlpos"), bytesOf("the old record"));
  EXPECT_EQ(entriesOf(store.filesFolder()), (std::vector<std::string>{"main.qlpos"}));

  disk.bytesLeft = 1LL << 40;
  // Now every byte is written and only the flush fails. The old record must still be there, so a
  // replacement may take its place only after fsync succeeds.
  disk.fsyncFails = true;
  EXPECT_THROW(store.write("main.qlpos", bytesOf("flushing fails")), StorageError);
  EXPECT_EQ(*store.read("main.qlpos"), bytesOf("the old record"));
  EXPECT_EQ(entriesOf(store.filesFolder()), (std::vector<std::string>{"main.qlpos"}));

  // The same store object must work again after two failures, without being reopened.
  disk.fsyncFails = false;
  store.write("main.qlpos", bytesOf("written after all"));
  EXPECT_EQ(*store.read("main.qlpos"), bytesOf("written after all"));
}

}  // namespace
}  // namespace qasirola::store
