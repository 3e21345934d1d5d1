// qasirola-platform-sim [--port N]: a stand-in online-store platform for demonstrations and
// end-to-end tests, listening on 127.0.0.1 until SIGTERM or SIGINT.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform_sim.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: qasirola-platform-sim [--port N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || value < 0 || value > 65535) return usage();
      port = static_cast<int>(value);
    } else {
      return usage();
    }
  }

  // The signals are taken before the server's threads start, so only sigwait sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  qasirola::sim::PlatformSim sim;
  sim.addDemoCatalogue();
  try {
    sim.start(port);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  std::printf("platform simulator: %s\n", sim.baseUrl().c_str());
  std::fflush(stdout);

  int received = 0;
  sigwait(&stopSignals, &received);
  sim.stop();
  return 0;
}
