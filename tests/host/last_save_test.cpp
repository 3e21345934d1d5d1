/*
 * Drives saveBeforeExit with a fake shop whose save fails a set number of times, then looks at the
 * disk to see what was left there. A save that succeeds within the allowed attempts must give no
 * report and no extra file. Once the attempts run out, the sealed bytes must land in one fallback
 * file, beside the data folder or, failing that, in the temporary folder, and the report must name
 * it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "host/last_save.h"
#include "store/temp_folder.h"

namespace qasirola::host::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qasirola::testing::TempFolder;

// The zero byte inside would cut the content short if it were ever handled as a C string, and the
// comparison would show it.
const std::vector<std::uint8_t> kSealed = {'Q', 'L', 'P', 'O', 'S', '1', 0, 42};
constexpr LastSaveOptions kQuick{3, 1ms};

// A shop whose save fails its first `failures` times, with a full disk's message.
struct FailingShop {
  int failures;
  int attempts = 0;
  // Both callbacks belong to the returned ShopExit, and the first captures this, so the shop must
  // outlive it. With failures = 2, attempts 1 and 2 return the error and attempt 3 returns null,
  // which means saved.
  ShopExit exit() {
    return {[this]() -> std::exception_ptr {
              return ++attempts <= failures
                         ? std::make_exception_ptr(std::runtime_error("writing main.qlpos: No space left on device"))
                         : nullptr;
            },
            [] { return kSealed; }};
  }
};

std::vector<fs::path> filesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with("qasirola-pos-unsaved-")) files.push_back(entry.path());
  }
  return files;
}

std::vector<std::uint8_t> bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(LastSave, ASaveThatSucceedsOnARetryWritesNoFallback) {
  TempFolder home;
  FailingShop shop{2};
  EXPECT_EQ(saveBeforeExit(shop.exit(), home.path() / "com.qasirola.pos", kQuick), std::nullopt);
  EXPECT_EQ(shop.attempts, 3);
  EXPECT_TRUE(filesIn(home.path()).empty());
}

TEST(LastSave, AShopThatCannotBeSavedGoesToAFileBesideTheDataFolderNamedInTheReport) {
  TempFolder home;
  FailingShop shop{1000};
  const auto report = saveBeforeExit(shop.exit(), home.path() / "com.qasirola.pos", kQuick);
  EXPECT_EQ(shop.attempts, 3);
  ASSERT_TRUE(report);
  const auto files = filesIn(home.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".qlpos");
  EXPECT_EQ(bytesOf(files[0]), kSealed);
  struct stat info{};
  ASSERT_EQ(::stat(files[0].c_str(), &info), 0);
  // The mask drops the file type bits, leaving owner read and write only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(*report, "last save failed: writing main.qlpos: No space left on device; the unsaved shop was written to " +
                         files[0].string());
}

TEST(LastSave, WithNoRoomBesideTheDataFolderTheFallbackGoesToTheTemporaryFolder) {
  TempFolder home;
  TempFolder temporary;
  // The data folder's parent is a file, so nothing can be created beside the data folder.
  std::ofstream(home.path() / "not-a-folder") << "x";
  const char* saved = std::getenv("TMPDIR");
  // Copied before setenv, which may invalidate the pointer from getenv.
  const std::string keep = saved ? saved : "";
  setenv("TMPDIR", temporary.path().c_str(), 1);
  FailingShop shop{1000};
  const auto report = saveBeforeExit(shop.exit(), home.path() / "not-a-folder" / "com.qasirola.pos", kQuick);
  // Restored before the assertions, since a failed ASSERT returns at once and would leave the
  // variable changed for later tests.
  saved ? setenv("TMPDIR", keep.c_str(), 1) : unsetenv("TMPDIR");

  ASSERT_TRUE(report);
  const auto files = filesIn(temporary.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(bytesOf(files[0]), kSealed);
  EXPECT_NE(report->find("the unsaved shop was written to " + files[0].string()), std::string::npos) << *report;
}

}  // namespace
}  // namespace qasirola::host::testing
