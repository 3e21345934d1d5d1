// qasirola-pos: the point of sale. Without options it opens the window; `--serve [--port N]` runs
// browser mode instead: the core with the front end and the bridge served on 127.0.0.1 (how the
// program runs without a display).
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "app/application.h"
#include "host/browser_server.h"
#include "host/crash_log.h"
#include "host/data_folder.h"
#include "host/data_folder_lock.h"
#include "host/last_save.h"
#include "host/printer/cups_spooler.h"
#include "host/printer/printer_commands.h"
#include "host/silent_print.h"
#include "host/window.h"

namespace {

using namespace qasirola;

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

// The last save when the shop is dirty. It is tried again a few times, and when it still fails the
// sealed shop goes to a file of its own, named in the crash log: the program then ends with 1, but
// the changes are not lost.
void closeShop(app::Application& app, const std::filesystem::path& dataFolder) {
  const host::ShopExit shop{[&app] { return app.shutdown(); }, [&app] { return app.sealShop(); }};
  if (const auto failure = host::saveBeforeExit(shop, dataFolder)) throw std::runtime_error(*failure);
}

// SIGTERM and SIGINT end browser mode. Libraries start threads of their own before main (the web
// view's JavaScript engine does), so the signals cannot be kept for one thread by blocking them: a
// handler, which any thread may run, wakes the main thread through a pipe.
int shutdownPipe[2] = {-1, -1};

void onShutdownSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(shutdownPipe[1], &byte, 1);
}

void awaitShutdownSignal() {
  char byte = 0;
  while (::read(shutdownPipe[0], &byte, 1) < 0 && errno == EINTR) {
  }
}

void catchShutdownSignals() {
  if (::pipe2(shutdownPipe, O_CLOEXEC) != 0) throw std::runtime_error("cannot create the shutdown pipe");
  struct sigaction action{};
  action.sa_handler = onShutdownSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

void serve(const Options& options, const std::filesystem::path& dataFolder) {
  catchShutdownSignals();
  // A page that goes away mid-answer must not end the program.
  signal(SIGPIPE, SIG_IGN);

  app::Application app({.dataFolder = dataFolder});
  host::BrowserServer server(app, host::newToken());
  server.bind(options.port);
  std::cout << "browser mode: " << server.url() << std::endl;

  std::thread serving([&server] { server.run(); });
  awaitShutdownSignal();

  server.stop();
  serving.join();
  closeShop(app, dataFolder);
}

void showWindow(const std::filesystem::path& dataFolder) {
  // Declared first, so it outlives every command the shop may still run.
  host::printer::PrinterCommands printers(host::printer::makeCupsSpooler());
  app::Application app({.dataFolder = dataFolder, .nativeShell = true});
  // The printer and drawer commands exist only where the page can reach a printer: in the window.
  printers.addTo(app);
  host::addSilentPrintCommand(app);
  host::runWindow(app, dataFolder);
  closeShop(app, dataFolder);
}

}  // namespace

int main(int argc, char** argv) {
  host::installCrashHandler();
  logLine("starting, crash log: " + host::crashLogPath().string());
  const auto options = parseOptions(argc, argv);
  if (!options) {
    std::cerr << "usage: qasirola-pos [--serve [--port N]]\n";
    return 2;
  }
  try {
    const auto dataFolder = host::chooseDataFolder(host::dataFolderCandidates(), logLine);
    // Held until the program ends, past the last save.
    const auto lock = host::DataFolderLock::tryAcquire(dataFolder);
    if (!lock) {
      // Not a crash: the running copy's crash log is left as it is.
      logLine("data directory in use by another running copy: " + dataFolder.string());
      if (!options->serve) host::showShopAlreadyOpen();
      return 1;
    }
    if (options->serve) {
      serve(*options, dataFolder);
    } else {
      showWindow(dataFolder);
    }
    return 0;
  } catch (const std::exception& e) {
    host::reportFatalError(e.what());
    return 1;
  }
}
