#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qasirola::host::testing {

// Changes to the test's own environment for a child: a value sets the variable, nullopt removes it.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// A program started with its standard output on a pipe (read line by line), its standard error in
// a file and its standard input on a pipe. Killed at the end if still running.
class ChildProcess {
 public:
  ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args, const EnvChanges& env);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The next line of standard output that starts with `prefix` (earlier lines are skipped), without
  // its line feed; nullopt when none came in time or the output ended.
  std::optional<std::string> lineStartingWith(const std::string& prefix, std::chrono::seconds timeout);
  void writeLine(const std::string& line);
  // Sends `signal` (0: none) and waits; the exit code, or -1 when it did not end normally in time.
  int stop(int signal, std::chrono::seconds timeout);
  std::string standardError() const;

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  int input_ = -1;
  std::string pending_;
  std::filesystem::path errorFile_;
};

// Runs a program to its end; its exit code (-1 when it did not exit normally in time) and what it
// wrote.
struct Finished {
  int exitCode = -1;
  std::string out;
  std::string err;
};
Finished runToEnd(const std::filesystem::path& program, const std::vector<std::string>& args, const EnvChanges& env,
                  std::chrono::seconds timeout = std::chrono::seconds(60));

}  // namespace qasirola::host::testing
