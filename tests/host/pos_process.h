#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace qasirola::host::testing {

// The real qasirola-pos started in browser mode with its data under `xdgDataHome`; the address
// line it prints is read and taken apart.
class PosProcess {
 public:
  explicit PosProcess(const std::filesystem::path& xdgDataHome);
  ~PosProcess();
  PosProcess(const PosProcess&) = delete;
  PosProcess& operator=(const PosProcess&) = delete;

  const std::string& line() const { return line_; }
  int port() const { return port_; }
  const std::string& token() const { return token_; }
  // Sends SIGTERM and waits; the exit code, or -1 when it did not end normally in time.
  int terminate(std::chrono::seconds timeout = std::chrono::seconds(30));
  // Ends it at once, as a power cut or the task manager would (SIGKILL), and waits.
  void kill();

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string line_;
  int port_ = 0;
  std::string token_;
};

}  // namespace qasirola::host::testing
