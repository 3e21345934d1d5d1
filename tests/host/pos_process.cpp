/*
 * Starts the till's program as a child process in server mode, with its data folder chosen by the
 * caller, and reads the port and token from the one line it prints. The constructor returns only
 * once that line has arrived, so a caller can send requests straight away. After that pid_ tells
 * whether there is still a child to signal and reap; terminate, kill and the destructor all go by
 * it.
 */
#include "host/pos_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace qasirola::host::testing {

PosProcess::PosProcess(const std::filesystem::path& xdgDataHome) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    // Dropped so that the child sees one value, the one added below, and not the inherited one
    // first.
    if (std::string_view(*e).starts_with("XDG_DATA_HOME=")) continue;
    env.emplace_back(*e);
  }
  env.push_back("XDG_DATA_HOME=" + xdgDataHome.string());
  std::vector<char*> envp;
  // Pointers into env's strings, so env must not grow or change from here until the spawn.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char arg0[] = "qasirola-pos";
  char arg1[] = "--serve";
  char* argv[] = {arg0, arg1, nullptr};

  const int rc = posix_spawn(&pid_, QASIROLA_POS_EXE, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  // With the parent's write end closed, read returns 0 when the child exits instead of blocking.
  output_ = pipeFds[0];
  if (rc != 0) throw std::runtime_error("cannot start " QASIROLA_POS_EXE);

  // One line, written and flushed as soon as the server listens.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The line may come in several reads; all share one 30-second deadline, so slow pieces do not
  // extend the wait.
  while (line_.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd fd{output_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
      throw std::runtime_error("no address line from qasirola-pos");
    }
    char buffer[256];
    const auto n = ::read(output_, buffer, sizeof buffer);
    if (n <= 0) throw std::runtime_error("qasirola-pos ended before printing its address");
    line_.append(buffer, static_cast<std::size_t>(n));
  }
  line_.resize(line_.find('\n'));
  std::smatch match;
  // The whole line must match. Otherwise port_ and token_ keep their initial values and line_
  // still holds the text.
  if (std::regex_match(line_, match, std::regex(R"(browser mode: http://127\.0\.0\.1:(\d+)/#token=(.*))"))) {
    port_ = std::stoi(match[1]);
    token_ = match[2];
  }
}

// Gives the exit code, or -1 when there is no child, it died from a signal or the timeout passed.
// After a timeout pid_ stays set, so kill or the destructor can still end it.
int PosProcess::terminate(std::chrono::seconds timeout) {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void PosProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  // Cleared once reaped, because the system may give the number to another process.
  pid_ = -1;
}

PosProcess::~PosProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (output_ >= 0) ::close(output_);
}

}  // namespace qasirola::host::testing
