#include "host/crash_log.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <system_error>

#include "host/signal_stacks.h"

namespace qasirola::host {
namespace {

constexpr int MAX_FRAMES = 64;
const int FATAL_SIGNALS[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// Set once before any handler can run, read by the signal path, which must not allocate.
char crashLogFile[PATH_MAX] = {};
// The first report wins; a second fault elsewhere waits for the first to end the program.
std::atomic<bool> reporting{false};

std::filesystem::path absoluteFromEnv(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return {};
  std::filesystem::path path(value);
  return path.is_absolute() ? path : std::filesystem::path();
}

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void writeText(int fd, const char* text) { writeAll(fd, text, std::strlen(text)); }

// The log may sit in a folder every user can write to (the temporary folder): a link planted
// under its name is not followed, so a crash cannot be made to overwrite another file, and
// anything but a plain file there (a pipe nobody reads) is left alone instead of waited on.
// Async-signal-safe.
int openCrashLogAt(const char* path) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int openCrashLog() {
  if (crashLogFile[0] == '\0') return -1;
  return openCrashLogAt(crashLogFile);
}

const char* signalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    default: return "signal";
  }
}

const char* signalMeaning(int signal) {
  switch (signal) {
    case SIGSEGV: return "segmentation fault";
    case SIGABRT: return "aborted";
    case SIGBUS: return "bus error";
    case SIGFPE: return "arithmetic fault";
    case SIGILL: return "illegal instruction";
    default: return "fatal signal";
  }
}

// "0x" and the hex digits of `value`, without allocating.
void formatAddress(char (&out)[2 + 2 * sizeof(void*) + 1], const void* address) {
  static constexpr char digits[] = "0123456789abcdef";
  auto value = reinterpret_cast<std::uintptr_t>(address);
  char reversed[2 * sizeof(void*)];
  int n = 0;
  do {
    reversed[n++] = digits[value & 15];
    value >>= 4;
  } while (value != 0);
  int i = 0;
  out[i++] = '0';
  out[i++] = 'x';
  while (n > 0) out[i++] = reversed[--n];
  out[i] = '\0';
}

// One report to one descriptor, with async-signal-safe calls only.
void writeSignalReport(int fd, int signal, const void* address, void* const* frames, int frameCount) {
  char hex[2 + 2 * sizeof(void*) + 1];
  formatAddress(hex, address);
  writeText(fd, "panicked at signal ");
  writeText(fd, signalName(signal));
  writeText(fd, ":\n");
  writeText(fd, signalMeaning(signal));
  if (signal == SIGSEGV || signal == SIGBUS) {
    writeText(fd, " at address ");
    writeText(fd, hex);
  }
  writeText(fd, "\n");
  backtrace_symbols_fd(frames, frameCount, fd);
  writeText(fd, "\n");
}

void onFatalSignal(int signal, siginfo_t* info, void*) {
  if (reporting.exchange(true)) {
    for (;;) ::pause();
  }
  void* frames[MAX_FRAMES];
  const int frameCount = backtrace(frames, MAX_FRAMES);
  const void* address = info ? info->si_addr : nullptr;
  writeSignalReport(STDERR_FILENO, signal, address, frames, frameCount);
  writeText(STDERR_FILENO, "\n");
  const int fd = openCrashLog();
  if (fd >= 0) {
    writeSignalReport(fd, signal, address, frames, frameCount);
    ::close(fd);
  }
  ::_exit(1);
}

std::string currentBacktrace() {
  void* frames[MAX_FRAMES];
  const int count = backtrace(frames, MAX_FRAMES);
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += symbols ? symbols.get()[i] : "?";
    out += '\n';
  }
  return out;
}

std::string demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

// What escaped: its type and its message.
std::string describeCurrentException() {
  const auto error = std::current_exception();
  if (!error) return "std::terminate called without an active exception";
  const auto* type = abi::__cxa_current_exception_type();
  const std::string typeName = type ? demangle(type->name()) : "unknown exception";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return "uncaught " + typeName + ": " + e.what();
  } catch (...) {
    return "uncaught " + typeName;
  }
}

void report(std::string_view location, std::string_view message) {
  if (reporting.exchange(true)) {
    for (;;) ::pause();
  }
  std::string text = "panicked at ";
  text.append(location);
  text += ":\n";
  text.append(message);
  text += '\n';
  text += currentBacktrace();
  text += '\n';
  writeAll(STDERR_FILENO, text.data(), text.size());
  writeText(STDERR_FILENO, "\n");
  writeCrashLog(text);
}

void onTerminate() {
  report("std::terminate", describeCurrentException());
  std::_Exit(1);
}

}  // namespace

std::filesystem::path crashLogPath() {
  auto folder = absoluteFromEnv("XDG_STATE_HOME");
  if (folder.empty()) {
    std::error_code error;
    folder = std::filesystem::temp_directory_path(error);
    if (error || folder.empty()) folder = "/tmp";
  }
  return folder / CRASH_LOG_NAME;
}

void writeCrashLog(std::string_view text) {
  const auto path = crashLogPath();
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  const int fd = openCrashLogAt(path.c_str());
  if (fd < 0) return;
  writeAll(fd, text.data(), text.size());
  ::close(fd);
}

void installCrashHandler() {
  const auto path = crashLogPath().string();
  if (path.size() < sizeof crashLogFile) std::memcpy(crashLogFile, path.c_str(), path.size() + 1);
  // The signal path can then open the file without creating folders.
  std::error_code ignored;
  std::filesystem::create_directories(crashLogPath().parent_path(), ignored);
  // The first call may load the unwinder, which allocates: not something to do inside a handler.
  void* warmUp[1];
  backtrace(warmUp, 1);

  std::set_terminate(onTerminate);

  // A stack overflow still gets its report, on whichever thread it happens.
  useSignalStackOnThisThread();

  struct sigaction action{};
  action.sa_sigaction = onFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal : FATAL_SIGNALS) sigaction(signal, &action, nullptr);
}

void panic(std::string_view message, std::source_location where) {
  report(std::string(where.file_name()) + ":" + std::to_string(where.line()) + ":" + std::to_string(where.column()),
         message);
  std::_Exit(1);
}

void reportFatalError(std::string_view error) {
  std::string text = "error while running Qasirola POS: ";
  text.append(error);
  text += '\n';
  writeAll(STDERR_FILENO, text.data(), text.size());
  writeCrashLog(text);
}

}  // namespace qasirola::host
