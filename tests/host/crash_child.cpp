// Installs the crash handler and then fails in the way its argument names, for the crash log tests.
#include <csignal>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "host/crash_log.h"

namespace {

// Not a null pointer, which the undefined-behaviour sanitizer would report before the fault.
[[gnu::noinline]] void segfault() {
  volatile std::uintptr_t address = 0x10;
  *reinterpret_cast<volatile int*>(address) = 1;
}

}  // namespace

int main(int argc, char** argv) {
  qasirola::host::installCrashHandler();
  const std::string how = argc > 1 ? argv[1] : "";
  if (how == "throw") throw std::runtime_error("boom in the shop");
  if (how == "throw-in-thread") {
    std::thread worker([] { throw std::logic_error("boom on a worker"); });
    worker.join();
  }
  if (how == "segv") segfault();
  if (how == "abort") std::raise(SIGABRT);
  if (how == "panic") qasirola::host::panic("the shop is in a state it cannot be in");
  return 0;
}
