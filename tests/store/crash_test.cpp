#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "store/engine.h"
#include "store/settings.h"
#include "store/temp_folder.h"

#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>

extern char** environ;

namespace qasirola::store {
namespace {

using qasirola::testing::TempFolder;
using Clock = std::chrono::steady_clock;

struct ChildRun {
  long long lastSaved = 0;  // the highest "saved N" the child printed, 0 when none
  std::string output;
};

long long lastSavedIn(const std::string& output) {
  long long last = 0;
  std::size_t pos = 0;
  while ((pos = output.find("saved ", pos)) != std::string::npos) {
    pos += 6;
    const auto end = output.find('\n', pos);
    if (end == std::string::npos) break;  // a line cut off by the kill
    last = std::max(last, std::stoll(output.substr(pos, end - pos)));
  }
  return last;
}

// Starts the child on `folder`, kills it with SIGKILL `delay` after its start (or, with
// `afterFirstSave`, after it reported its first save, so the kill lands among running saves however
// slow the machine) and collects what it printed.
ChildRun runAndKill(const std::filesystem::path& folder, std::chrono::microseconds delay, bool afterFirstSave) {
  int out[2];
  EXPECT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  const std::string program = QASIROLA_CRASH_CHILD;
  const std::string folderText = folder.string();
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(folderText.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ChildRun run;
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << program;
    ::close(out[0]);
    return run;
  }

  // Waiting for a first save gives up after a long while rather than hanging the test.
  auto killAt = Clock::now() + (afterFirstSave ? std::chrono::microseconds(std::chrono::seconds(30)) : delay);
  bool waitingForSave = afterFirstSave;
  bool killed = false;
  char buffer[4096];
  for (;;) {
    if (waitingForSave && lastSavedIn(run.output) > 0) {
      waitingForSave = false;
      killAt = Clock::now() + delay;
    }
    if (!killed && Clock::now() >= killAt) {
      ::kill(pid, SIGKILL);
      killed = true;
    }
    const auto wait = killed ? -1
                             : static_cast<int>(std::max<long long>(
                                   0, std::chrono::duration_cast<std::chrono::milliseconds>(killAt - Clock::now())
                                          .count()));
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, wait) <= 0) continue;
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;  // the child is gone and everything it wrote has been read
    run.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid) << std::strerror(errno);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself (status " << status << "):\n" << run.output;

  EXPECT_FALSE(waitingForSave) << "the child never saved:\n" << run.output;
  run.lastSaved = lastSavedIn(run.output);
  return run;
}

TEST(EngineCrash, KilledAtAnyInstantTheShopFileHoldsTheLastReportedSaveOrLater) {
  TempFolder folder;
  {
    asio::io_context io;
    asio::thread_pool pool(1);
    Engine::setup(std::make_shared<VaultStore>(folder.path()), {io.get_executor(), pool.get_executor()},
                  {"crash", "Owner", "1234", "crash test password"}, [](Database& db) {
                    // A few megabytes, so that kills also land in the middle of writing the file.
                    std::mt19937_64 fill(1);
                    std::string payload(3 * 1024 * 1024, '\0');
                    for (auto& c : payload) c = static_cast<char>('a' + fill() % 26);
                    setSettings(db, {{"crash_counter", "0"}, {"crash_payload", payload}});
                  });
    pool.join();
  }

  const auto seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Every other kill hits a child that is saving; the others may land anywhere from the start on
  // (opening the shop, the daily backup, the first save).
  std::uniform_int_distribution<int> fromStartUs(0, 150'000);
  std::uniform_int_distribution<int> amongSavesUs(0, 40'000);
  long long highest = 0;
  for (int round = 0; round < 40; ++round) {
    const bool amongSaves = round % 2 == 1;
    const auto delay = std::chrono::microseconds(amongSaves ? amongSavesUs(random) : fromStartUs(random));
    const auto run = runAndKill(folder.path(), delay, amongSaves);

    VaultStore store(folder.path());
    const auto key = store.load();
    ASSERT_TRUE(key);
    const auto main = store.read("main.qlpos");
    ASSERT_TRUE(main) << "round " << round;
    auto opened = Vault::openWithDevice(*main, *key);
    auto db = Database::open(std::move(opened.image));
    const long long counter = std::stoll(getSetting(*db, "crash_counter"));
    EXPECT_GE(counter, run.lastSaved) << "round " << round << ", child printed:\n" << run.output;
    EXPECT_GE(counter, highest) << "round " << round << ": a saved state went back";
    highest = std::max(highest, counter);
    // Whatever the kill left half-written was cleaned up when the store was opened.
    for (const auto& entry : std::filesystem::directory_iterator(store.filesFolder())) {
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
  }
}

}  // namespace
}  // namespace qasirola::store
