#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "host/child_process.h"
#include "host/crash_log.h"
#include "store/temp_folder.h"

namespace qasirola::host::testing {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CrashLog, LivesInTheStateHomeOrElseTheTemporaryFolder) {
  const char* savedState = std::getenv("XDG_STATE_HOME");
  const char* savedTmp = std::getenv("TMPDIR");
  const std::string keepState = savedState ? savedState : "";
  const std::string keepTmp = savedTmp ? savedTmp : "";

  setenv("XDG_STATE_HOME", "/var/state", 1);
  EXPECT_EQ(crashLogPath(), fs::path("/var/state/qasirola-pos-crash.log"));
  unsetenv("XDG_STATE_HOME");
  setenv("TMPDIR", "/var/tmp", 1);
  EXPECT_EQ(crashLogPath(), fs::path("/var/tmp/qasirola-pos-crash.log"));

  savedState ? setenv("XDG_STATE_HOME", keepState.c_str(), 1) : unsetenv("XDG_STATE_HOME");
  savedTmp ? setenv("TMPDIR", keepTmp.c_str(), 1) : unsetenv("TMPDIR");
}

// Each fatal failure ends the program with 1 and replaces the log with one report: the location,
// the message and a backtrace.
TEST(CrashLog, FatalFailuresLeaveOneReportAndExitOne) {
  struct Case {
    const char* how;
    const char* head;  // regular expression for the first two lines
  };
  const Case cases[] = {
      {"throw", R"(panicked at std::terminate:\nuncaught std::runtime_error: boom in the shop\n)"},
      {"throw-in-thread", R"(panicked at std::terminate:\nuncaught std::logic_error: boom on a worker\n)"},
      {"segv", R"(panicked at signal SIGSEGV:\nsegmentation fault at address 0x10\n)"},
      // A thread that runs out of stack still has room for its report.
      {"overflow-in-thread", R"(panicked at signal SIGSEGV:\nsegmentation fault at address 0x[0-9a-f]+\n)"},
      {"abort", R"(panicked at signal SIGABRT:\naborted\n)"},
      {"panic", R"(panicked at .*crash_child\.cpp:\d+:\d+:\nthe shop is in a state it cannot be in\n)"},
  };
  for (const auto& c : cases) {
    qasirola::testing::TempFolder state;
    const auto log = state.path() / "qasirola-pos-crash.log";
    std::ofstream(log) << "an older report";
    // The sanitizers would take the signals for their own report.
    const auto run = runToEnd(QASIROLA_CRASH_CHILD, {c.how},
                              {{"XDG_STATE_HOME", state.path().string()},
                               {"ASAN_OPTIONS", "handle_segv=0:handle_abort=0:detect_leaks=0"}});
    EXPECT_EQ(run.exitCode, 1) << c.how << "\n" << run.err;
    const auto report = readFile(log);
    std::smatch head;
    EXPECT_TRUE(std::regex_search(report, head, std::regex(std::string("^") + c.head))) << c.how << ":\n" << report;
    // A backtrace follows, and the report ends with a line feed; standard error has one more.
    EXPECT_GT(report.size(), head.length() + 1) << c.how;
    EXPECT_TRUE(report.ends_with("\n")) << c.how;
    EXPECT_NE(run.err.find(report + "\n"), std::string::npos) << c.how << ":\n" << run.err;
  }
}

// In the temporary folder anybody may plant a link under the log's name: the report must not
// follow it onto the file it points at.
TEST(CrashLog, ALinkPlantedUnderItsNameIsNotFollowed) {
  for (const char* how : {"throw", "segv"}) {
    qasirola::testing::TempFolder temp;
    const auto victim = temp.path() / "victim";
    std::ofstream(victim) << "precious";
    fs::create_symlink(victim, temp.path() / "qasirola-pos-crash.log");
    const auto run = runToEnd(QASIROLA_CRASH_CHILD, {how},
                              {{"XDG_STATE_HOME", std::nullopt},
                               {"TMPDIR", temp.path().string()},
                               {"ASAN_OPTIONS", "handle_segv=0:handle_abort=0:detect_leaks=0"}});
    EXPECT_EQ(run.exitCode, 1) << how;
    EXPECT_EQ(readFile(victim), "precious") << how;
    EXPECT_TRUE(fs::is_symlink(temp.path() / "qasirola-pos-crash.log")) << how;
    // Standard error still has the report.
    EXPECT_NE(run.err.find("panicked at "), std::string::npos) << how << "\n" << run.err;
  }
}

}  // namespace
}  // namespace qasirola::host::testing
