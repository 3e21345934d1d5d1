/*
 * Sets up a print queue whose jobs end up in a file, by running the system's own CUPS tools as
 * child processes. The steps go from backend to scheduler to capture folder to queue, and what was
 * set up is noted in members. The destructor goes by those notes, so it also cleans up after a
 * setup that returned early. Tests then poll the capture file for the bytes they sent.
 */
#include "host/devices/cups_test_queue.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "host/child_process.h"

namespace qasirola::host::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// CUPS finds a backend by the scheme of the queue's device address, so the file name must match
// the "qasirola-capture:" used below.
const fs::path BACKEND = "/usr/lib/cups/backend/qasirola-capture";

// Called without arguments, a backend names its device; with them, it gets one job: the file in
// argument 6, or standard input. The job is appended to the path of DEVICE_URI.
constexpr const char* BACKEND_SCRIPT = R"(#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'direct qasirola-capture "Unknown" "Qasirola test capture"'
  exit 0
fi
out="${DEVICE_URI#qasirola-capture:}"
if [ $# -ge 6 ]; then cat "$6" >> "$out"; else cat >> "$out"; fi
)";

// The C locale keeps lpstat's answers in English, since they are searched for fixed phrases.
Finished run(const fs::path& program, const std::vector<std::string>& args) {
  return runToEnd(program, args, {{"LC_ALL", "C"}}, 30s);
}

bool schedulerRunning() { return run("/usr/bin/lpstat", {"-r"}).out.find("scheduler is running") != std::string::npos; }

}  // namespace

std::string CupsTestQueue::setUp() {
  if (::geteuid() != 0) return "the CUPS tests need root (they install a backend and add a queue)";
  for (const char* tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/bin/lpstat"}) {
    if (!fs::exists(tool)) return std::string(tool) + " is not installed (cups-daemon, cups-client)";
  }
  // A backend that is already there is used as it is and not removed afterwards.
  if (!fs::exists(BACKEND)) {
    std::ofstream(BACKEND) << BACKEND_SCRIPT;
    // Root-owned and not world-writable, so cupsd runs it (as its unprivileged user).
    ::chmod(BACKEND.c_str(), 0755);
    installedBackend_ = true;
  }

  if (!schedulerRunning()) {
    // With -f cupsd stays in the foreground, so the child's process id remains the scheduler's and
    // stop() reaches it.
    cupsd_ = std::make_unique<ChildProcess>("/usr/sbin/cupsd", std::vector<std::string>{"-f"}, EnvChanges{});
    for (int i = 0; i < 100 && !schedulerRunning(); ++i) std::this_thread::sleep_for(100ms);
    if (!schedulerRunning()) return "cupsd could not be started: " + cupsd_->standardError();
  }

  char pattern[] = "/tmp/qasirola-cups-XXXXXX";
  if (!::mkdtemp(pattern)) return "mkdtemp failed";
  captureFolder_ = pattern;
  // The backend runs as the scheduler's user.
  ::chmod(captureFolder_.c_str(), 0777);
  captureFile_ = captureFolder_ / "capture.bin";

  // -E must follow -p: there it enables the queue and lets it accept jobs, while before it would
  // ask for encryption.
  const auto added = run("/usr/sbin/lpadmin", {"-p", NAME, "-E", "-v", "qasirola-capture:" + captureFile_.string(), "-m", "raw"});
  if (added.exitCode != 0) return "lpadmin could not add the queue: " + added.err;
  addedQueue_ = true;
  return {};
}

CupsTestQueue::~CupsTestQueue() {
  // The queue goes first, because lpadmin needs the scheduler still running.
  if (addedQueue_) run("/usr/sbin/lpadmin", {"-x", NAME});
  if (cupsd_) cupsd_->stop(SIGTERM, 30s);
  if (installedBackend_) fs::remove(BACKEND);
  std::error_code ignored;
  if (!captureFolder_.empty()) fs::remove_all(captureFolder_, ignored);
}

std::vector<unsigned char> CupsTestQueue::captured(std::size_t size) const {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  for (;;) {
    std::error_code error;
    const auto now = fs::file_size(captureFile_, error);
    // Size 0 reads at once. The file may not exist before the first job, hence the error check.
    // The whole file is returned, so surplus bytes show up too.
    if (size == 0 || (!error && now >= size) || std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(50ms);
  }
  std::ifstream in(captureFile_, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string systemDefaultPrinter() {
  const auto out = run("/usr/bin/lpstat", {"-d"}).out;
  const std::string marker = "system default destination: ";
  const auto at = out.find(marker);
  if (at == std::string::npos) return {};
  auto name = out.substr(at + marker.size());
  return name.substr(0, name.find('\n'));
}

}  // namespace qasirola::host::testing
