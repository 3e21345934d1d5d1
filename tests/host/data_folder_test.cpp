/*
 * Checks how the program picks the folder for its data, first by calling the functions directly
 * and then by running the real program. The candidate list is computed from a made-up environment,
 * and the choice is made among folders prepared in a temporary folder. The last two tests start
 * the program as a child and judge it by its output, exit code and the files it leaves. Candidates
 * are broken without changing permissions, which would not stop root: a regular file stands where
 * a folder is needed, or a folder named ".write-test" stands where the probe file must go.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "host/child_process.h"
#include "host/crash_log.h"
#include "host/data_folder.h"
#include "store/temp_folder.h"

namespace qasirola::host::testing {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty, so a missing log fails the comparison instead of
// throwing.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary, closed at the end of the statement, so the text is on file before the
// next step. Missing parent folders are not created and raise no error here.
void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(DataFolder, CandidatesFollowTheEnvironment) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    // In the order they are to be tried; comparing the vectors checks the order too.
    std::vector<fs::path> expected;
  };
  const Case cases[] = {
      {"XDG variables set",
       {{"HOME", "/home/till"}, {"XDG_DATA_HOME", "/data"}, {"XDG_CONFIG_HOME", "/config"}},
       {"/data/com.qasirola.pos", "/data/QasirolaPOS", "/config/com.qasirola.pos", "/opt/pos/QasirolaPOS-data"}},
      {"only HOME: the XDG defaults, and no second candidate",
       {{"HOME", "/home/till"}},
       {"/home/till/.local/share/com.qasirola.pos", "/home/till/.config/com.qasirola.pos", "/opt/pos/QasirolaPOS-data"}},
      {"relative XDG paths are ignored",
       {{"HOME", "/home/till"}, {"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "config"}},
       {"/home/till/.local/share/com.qasirola.pos", "/home/till/.config/com.qasirola.pos", "/opt/pos/QasirolaPOS-data"}},
      {"nothing known but the program's folder", {}, {"/opt/pos/QasirolaPOS-data"}},
  };
  for (const auto& c : cases) {
    // Stands in for std::getenv: null for an unset name. The pointer leads into c.env, which
    // outlives the call.
    const auto getenv = [&](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(dataFolderCandidates(getenv, "/opt/pos"), c.expected) << c.what;
  }
  // Without variables and without a program folder there is nothing to build a path on, so the
  // list is empty.
  const auto none = [](const char*) -> const char* { return nullptr; };
  EXPECT_TRUE(dataFolderCandidates(none, {}).empty());
}

TEST(DataFolder, RejectedCandidatesAreLoggedAndTheFirstWritableIsChosen) {
  qasirola::testing::TempFolder folder;
  // mkdir fails: the parent is a regular file.
  writeFile(folder.path() / "a-file", "x");
  const auto cannotCreate = folder.path() / "a-file" / "com.qasirola.pos";
  // created, but the probe cannot be written: ".write-test" is a folder.
  const auto cannotWrite = folder.path() / "no-write";
  fs::create_directories(cannotWrite / ".write-test");
  // Neither "deep" nor "good" exists yet, so choosing it means creating the parent as well.
  const auto good = folder.path() / "deep" / "good";
  // Stands behind the folder that should win; if it exists afterwards, the search went on too
  // long.
  const auto later = folder.path() / "later";

  std::vector<std::string> log;
  const auto chosen =
      chooseDataFolder({cannotCreate, cannotWrite, good, later}, [&](const std::string& line) { log.push_back(line); });

  EXPECT_EQ(chosen, good);
  // Two rejections and the choice. An assertion, because the lines below index into the log.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_TRUE(log[0].starts_with("data directory rejected: mkdir " + cannotCreate.string() + ": ")) << log[0];
  EXPECT_TRUE(log[1].starts_with("data directory rejected: write " + (cannotWrite / ".write-test").string() + ": "))
      << log[1];
  EXPECT_EQ(log[2], "data directory: " + good.string());
  // A successful probe must be removed again.
  EXPECT_FALSE(fs::exists(good / ".write-test"));
  EXPECT_FALSE(fs::exists(later));
}

// A till restarted on a full disk opens its shop where it is instead of an empty folder elsewhere.
TEST(DataFolder, AFolderHoldingTheShopIsChosenEvenWhenItCannotBeWritten) {
  qasirola::testing::TempFolder folder;
  const auto full = folder.path() / "full";
  fs::create_directories(full / ".write-test");  // the probe cannot be written
  fs::create_directories(full / "files");
  writeFile(full / "files" / "main.qlpos", "shop");
  const auto empty = folder.path() / "empty";

  std::vector<std::string> log;
  // The probe fails as it did for "no-write" above, but files/main.qlpos is there, and that
  // outweighs it.
  EXPECT_EQ(chooseDataFolder({full, empty}, [&](const std::string& line) { log.push_back(line); }), full);
  // One line only: the folder is reported as chosen, with the reason it cannot be written, and not
  // as rejected first.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].starts_with("data directory: " + full.string() + " (holds the shop; not writable now: "))
      << log[0];
  // The writable folder behind it must not even be created, or the shop could seem to have
  // vanished.
  EXPECT_FALSE(fs::exists(empty));
}

TEST(DataFolder, NoWritableCandidateFailsWithTheArabicMessage) {
  qasirola::testing::TempFolder folder;
  writeFile(folder.path() / "a-file", "x");
  std::vector<std::string> log;
  try {
    chooseDataFolder({folder.path() / "a-file" / "x"}, [&](const std::string& line) { log.push_back(line); });
    // Reached only when nothing was thrown; FAIL also leaves the test, so the log is not checked
    // then.
    FAIL() << "no folder should pass";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "لا يوجد مجلد قابل للكتابة لحفظ بيانات البرنامج.");
  }
  // The one candidate's rejection is logged before the exception leaves.
  EXPECT_EQ(log.size(), 1u);
}

// The real program with every candidate broken: the program's folder is a copy where
// "QasirolaPOS-data" holds a folder named ".write-test".
TEST(DataFolder, ProgramWithoutAWritableFolderOpensNoWindowAndLeavesTheCrashLog) {
  qasirola::testing::TempFolder folder;
  const auto programFolder = folder.path() / "program";
  fs::create_directories(programFolder / "QasirolaPOS-data" / ".write-test");
  // The last candidate lies beside the executable, so a copy lets the test break it without
  // touching the build's own folder.
  fs::copy_file(QASIROLA_POS_EXE, programFolder / "qasirola-pos");
  writeFile(folder.path() / "a-file", "x");
  const auto state = folder.path() / "state";
  fs::create_directories(state);
  writeFile(state / "qasirola-pos-crash.log", "an older report that must be replaced");

  const auto run = runToEnd(programFolder / "qasirola-pos", {},
                            {{"XDG_DATA_HOME", (folder.path() / "a-file").string()},
                             {"XDG_CONFIG_HOME", (folder.path() / "a-file").string()},
                             {"XDG_STATE_HOME", state.string()},
                             {"DISPLAY", std::nullopt},
                             {"WAYLAND_DISPLAY", std::nullopt}});

  EXPECT_EQ(run.exitCode, 1);
  const std::string expected = "error while running Qasirola POS: لا يوجد مجلد قابل للكتابة لحفظ بيانات البرنامج.\n";
  // The whole file is compared, so any rest of the older report would fail here.
  EXPECT_EQ(readFile(state / "qasirola-pos-crash.log"), expected);
  EXPECT_NE(run.err.find("[qasirola-pos] starting, crash log: " + (state / "qasirola-pos-crash.log").string() + "\n"),
            std::string::npos)
      << run.err;
  std::size_t rejected = 0;
  // Searching on from one past the last match counts each rejection once.
  for (auto at = run.err.find("[qasirola-pos] data directory rejected: "); at != std::string::npos;
       at = run.err.find("[qasirola-pos] data directory rejected: ", at + 1)) {
    ++rejected;
  }
  // XDG_DATA_HOME is a regular file, which breaks its two candidates; XDG_CONFIG_HOME breaks one
  // and the program's folder one: 2 + 1 + 1 = 4.
  EXPECT_EQ(rejected, 4u) << run.err;
  EXPECT_NE(run.err.find("write " + (programFolder / "QasirolaPOS-data" / ".write-test").string() + ": "),
            std::string::npos);
  EXPECT_NE(run.err.find(expected), std::string::npos);
  // Both display variables are removed, so an attempt to open the window would show in this
  // message.
  EXPECT_EQ(run.err.find("cannot open the display"), std::string::npos);
}

TEST(DataFolder, BrowserModeUsesTheNextCandidateAndLeavesNoProbe) {
  qasirola::testing::TempFolder folder;
  writeFile(folder.path() / "a-file", "x");
  // The first candidate cannot be created; $XDG_DATA_HOME/QasirolaPOS is the next one.
  const auto dataHome = folder.path() / "data";
  fs::create_directories(dataHome);
  writeFile(dataHome / "com.qasirola.pos", "a file where the folder should be");

  ChildProcess pos(QASIROLA_POS_EXE, {"--serve", "--port", "0"},
                   {{"XDG_DATA_HOME", dataHome.string()}, {"XDG_STATE_HOME", (folder.path() / "state").string()}});
  // Waits until the program serves, so that the signal ends a running program and not one still
  // starting.
  ASSERT_TRUE(pos.lineStartingWith("browser mode: ", std::chrono::seconds(30)));
  // stop() waits for the end, so standard error is complete when it is read below.
  EXPECT_EQ(pos.stop(SIGTERM, std::chrono::seconds(30)), 0) << pos.standardError();

  const auto err = pos.standardError();
  const auto chosen = dataHome / "QasirolaPOS";
  EXPECT_NE(err.find("[qasirola-pos] data directory rejected: mkdir " + (dataHome / "com.qasirola.pos").string() + ": "),
            std::string::npos)
      << err;
  // The search starts one past the first rejection, so a hit would be a second one; only the first
  // candidate may fail.
  EXPECT_EQ(err.find("data directory rejected: ", err.find("data directory rejected: ") + 1), std::string::npos);
  EXPECT_NE(err.find("[qasirola-pos] data directory: " + chosen.string() + "\n"), std::string::npos) << err;
  EXPECT_TRUE(fs::is_directory(chosen));
  EXPECT_FALSE(fs::exists(chosen / ".write-test"));
  // An ordinary end by signal is not a crash and leaves no report.
  EXPECT_FALSE(fs::exists(folder.path() / "state" / "qasirola-pos-crash.log"));
}

}  // namespace
}  // namespace qasirola::host::testing
