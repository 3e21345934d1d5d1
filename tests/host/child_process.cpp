/*
 * Runs a program as a child with its input and output on pipes and its error output in a temporary
 * file. The constructor starts it, callers then exchange lines with it, and stop waits for its end
 * and gives the exit code. The process id doubles as state: it is positive while there is a child
 * to signal or reap and -1 afterwards. The destructor kills what is still running and removes the
 * error file.
 */
#include "host/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace qasirola::host::testing {
namespace {

// A change with a value replaces or adds the variable, and one without a value removes it.
// Inherited entries named in the changes are dropped first, so no name appears twice.
std::vector<std::string> environmentWith(const EnvChanges& changes) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const auto name = entry.substr(0, entry.find('='));
    if (!changes.contains(name)) out.push_back(entry);
  }
  for (const auto& [name, value] : changes) {
    if (value) out.push_back(name + "=" + *value);
  }
  return out;
}

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                           const EnvChanges& env) {
  char pattern[] = "/tmp/qasirola-child-err-XXXXXX";
  const int errorFd = ::mkstemp(pattern);
  if (errorFd < 0) throw std::runtime_error("mkstemp failed");
  errorFile_ = pattern;
  int outPipe[2];
  int inPipe[2];
  // Close-on-exec keeps the original pipe ends out of the child. The copies made by dup2 below do
  // not carry the flag, so they survive as its standard streams.
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(inPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);

  auto envStrings = environmentWith(env);
  std::vector<char*> envp;
  // These pointers lead into the strings, so the string vectors must not change until the spawn is
  // done.
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings{program.filename().string()};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  // The parent gives up the child's ends after the spawn. If it kept the write end of the output
  // pipe, reading would never meet the end of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  ::close(inPipe[0]);
  ::close(errorFd);
  output_ = outPipe[0];
  input_ = inPipe[1];
  if (rc != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + program.string());
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (output_ >= 0) ::close(output_);
  if (input_ >= 0) ::close(input_);
  std::error_code ignored;
  std::filesystem::remove(errorFile_, ignored);
}

// Lines before the match are thrown away, while text after it stays in pending_ for the next call.
// A timeout, a read error or the end of the output gives nullopt, and a last line without a
// newline is not returned.
std::optional<std::string> ChildProcess::lineStartingWith(const std::string& prefix, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (line.starts_with(prefix)) return line;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd fd{output_, POLLIN, 0};
    if (left <= 0 || ::poll(&fd, 1, static_cast<int>(left)) <= 0) return std::nullopt;
    char buffer[4096];
    const auto n = ::read(output_, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

void ChildProcess::writeLine(const std::string& line) {
  const std::string text = line + "\n";
  if (::write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("cannot write to the child");
  }
}

// Signal 0 sends nothing and just waits. The result is -1 when there is no child, when time runs
// out or when a signal ended it.
int ChildProcess::stop(int signal, std::chrono::seconds timeout) {
  if (pid_ <= 0) return -1;
  if (signal != 0) ::kill(pid_, signal);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    // After a timeout pid_ is kept, so the destructor can still kill and reap the child.
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ChildProcess::standardError() const {
  std::ifstream in(errorFile_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The timeout applies to each line and once more to the exit, so the whole run may take longer
// than it.
Finished runToEnd(const std::filesystem::path& program, const std::vector<std::string>& args, const EnvChanges& env,
                  std::chrono::seconds timeout) {
  ChildProcess child(program, args, env);
  Finished out;
  // Read everything it prints, so it never blocks on a full pipe.
  std::string all;
  while (auto line = child.lineStartingWith("", timeout)) all += *line + "\n";
  out.exitCode = child.stop(0, timeout);
  out.out = all;
  out.err = child.standardError();
  return out;
}

}  // namespace qasirola::host::testing
