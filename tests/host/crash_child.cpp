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

volatile bool deeper = true;

// Each call keeps a page of stack busy, so the recursion cannot be turned into a loop.
[[gnu::noinline]] int recurse(int depth) {
  if (!deeper) return depth;
  volatile char page[4096];
  page[0] = static_cast<char>(depth);
  return recurse(depth + 1) + page[0];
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
  if (how == "overflow-in-thread") {
    std::thread worker([] { recurse(0); });
    worker.join();
  }
  if (how == "abort") std::raise(SIGABRT);
  if (how == "panic") qasirola::host::panic("the shop is in a state it cannot be in");
  return 0;
}
