#pragma once

#include <filesystem>
#include <source_location>
#include <string>
#include <string_view>

namespace qasirola::host {

inline constexpr const char* CRASH_LOG_NAME = "qasirola-pos-crash.log";

// Where the most recent fatal report is kept: the XDG state home when it is set, otherwise the
// temporary folder.
std::filesystem::path crashLogPath();

// Replaces the crash log with `text`. Failures are ignored: there is nowhere left to report them.
void writeCrashLog(std::string_view text);

// From here on, an uncaught exception or a fatal signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL)
// in any thread writes "panicked at {location}:\n{message}\n{backtrace}\n" to standard error and
// as the whole crash log, then ends the program with exit code 1. Call first thing in main.
void installCrashHandler();

// Reports an error the program cannot go on from, the same way, with the caller's file, line and
// column as the location, and ends with exit code 1.
[[noreturn]] void panic(std::string_view message, std::source_location where = std::source_location::current());

// A fatal run error: "error while running Qasirola POS: {error}\n" to standard error and as the
// whole crash log. The caller then exits with code 1.
void reportFatalError(std::string_view error);

}  // namespace qasirola::host
