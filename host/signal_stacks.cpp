#include "host/signal_stacks.h"

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstddef>
#include <new>

namespace qasirola::host {
namespace {

// Enough for the crash report (backtrace and plain writes), with room for the processor's saved
// state on machines with wide vector registers.
constexpr std::size_t SIGNAL_STACK_BYTES = 64 * 1024;

// Released at thread exit, however the thread ends (return or pthread_exit).
struct SignalStack {
  void* memory = nullptr;

  void install() {
    if (memory) return;
    void* mapped = ::mmap(nullptr, SIGNAL_STACK_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapped == MAP_FAILED) return;
    stack_t stack{};
    stack.ss_sp = mapped;
    stack.ss_size = SIGNAL_STACK_BYTES;
    if (::sigaltstack(&stack, nullptr) != 0) {
      ::munmap(mapped, SIGNAL_STACK_BYTES);
      return;
    }
    memory = mapped;
  }

  ~SignalStack() {
    if (!memory) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    ::munmap(memory, SIGNAL_STACK_BYTES);
  }
};

thread_local SignalStack signalStack;

struct ThreadStart {
  void* (*routine)(void*);
  void* arg;
};

void* startWithSignalStack(void* data) {
  const ThreadStart start = *static_cast<ThreadStart*>(data);
  delete static_cast<ThreadStart*>(data);
  signalStack.install();
  return start.routine(start.arg);
}

using CreateThread = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

CreateThread systemCreateThread() {
  static const auto next = reinterpret_cast<CreateThread>(::dlsym(RTLD_NEXT, "pthread_create"));
  return next;
}

}  // namespace

void useSignalStackOnThisThread() { signalStack.install(); }

}  // namespace qasirola::host

// Found before the C library's by every caller in the process, the libraries included.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*routine)(void*), void* arg) {
  const auto create = qasirola::host::systemCreateThread();
  if (!create) return EAGAIN;
  auto* start = new (std::nothrow) qasirola::host::ThreadStart{routine, arg};
  if (!start) return EAGAIN;
  const int rc = create(thread, attr, qasirola::host::startWithSignalStack, start);
  if (rc != 0) delete start;
  return rc;
}
