// qasirola-pos: the point of sale. `--serve [--port N]` runs browser mode: the core with the front
// end and the bridge served on 127.0.0.1 (how the program runs without a display).
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/application.h"
#include "host/browser_server.h"
#include "host/data_folder.h"

namespace {

void logLine(const std::string& message) { std::cerr << "[qasirola-pos] " << message << std::endl; }

struct Options {
  bool serve = false;
  int port = 0;
};

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--serve") {
      options.serve = true;
    } else if (arg == "--port" && i + 1 < argc) {
      char* end = nullptr;
      const long port = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || port < 0 || port > 65535) return std::nullopt;
      options.port = static_cast<int>(port);
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// SIGTERM and SIGINT are taken by sigwait on the main thread; blocked before any other thread
// starts, so every thread inherits the mask and none is interrupted by them.
sigset_t blockShutdownSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

int serve(const Options& options) {
  const sigset_t signals = blockShutdownSignals();
  // A page that goes away mid-answer must not end the program.
  signal(SIGPIPE, SIG_IGN);
  logLine("starting…");
  const auto dataFolder = qasirola::host::chooseDataFolder(logLine);

  qasirola::app::Application app({.dataFolder = dataFolder});
  qasirola::host::BrowserServer server(app, qasirola::host::newToken());
  server.bind(options.port);
  std::cout << "browser mode: " << server.url() << std::endl;

  std::thread serving([&server] { server.run(); });
  int received = 0;
  sigwait(&signals, &received);

  server.stop();
  serving.join();
  if (const auto error = app.shutdown()) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      logLine(std::string("last save failed: ") + e.what());
    }
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parseOptions(argc, argv);
  if (!options) {
    std::cerr << "usage: qasirola-pos --serve [--port N]\n";
    return 2;
  }
  if (!options->serve) {
    std::cerr << "qasirola-pos: this build has no window yet; start it with --serve\n";
    return 2;
  }
  try {
    return serve(*options);
  } catch (const std::exception& e) {
    logLine(std::string("error while running Qasirola POS: ") + e.what());
    return 1;
  }
}
