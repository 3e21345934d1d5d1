#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "host/printer/spooler.h"

namespace qasirola::app {
class Application;
class CommandRegistry;
}

namespace qasirola::host::printer {

inline constexpr std::size_t MAX_RAW_BYTES = 1048576;

// The device commands of the native window: `list_printers`, `print_raw`, `open_cash_drawer` and
// `print_test_page` (the printer test page, dated now). Arguments are checked on the shop thread (a wrong type fails naming the
// argument and the command); the print system is called on printing workers of their own, so a
// slow or missing printer blocks neither the window nor the shop. Failures answer the short error
// texts of the print system ("no_printer", "bad_size", "open:1801" …) as the error's message.
// Like every other command that acts for the shop, they need a signed-in user.
class PrinterCommands {
 public:
  explicit PrinterCommands(std::unique_ptr<RawSpooler> spooler, unsigned workerCount = 2);
  // Waits for the jobs under way. Keep the commands alive as long as the registry may run them.
  ~PrinterCommands();
  PrinterCommands(const PrinterCommands&) = delete;
  PrinterCommands& operator=(const PrinterCommands&) = delete;

  // Registers the commands with `app`'s registry; they answer "سجّل الدخول أولاً." while nobody
  // is signed in to `app`'s session.
  void addTo(app::Application& app);
  // The same with any registry; `requireSignedIn` throws (on the shop thread) to refuse a command.
  void addTo(app::CommandRegistry& registry, std::function<void()> requireSignedIn);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One raw job as both printing commands send it: "no_printer" for a blank name (before the print
// system is asked), the bytes to `printer` as given, "write:short:{written}" when fewer bytes were
// taken. Returns the number written.
std::size_t sendRaw(RawSpooler& spooler, const std::string& printer, const std::string& jobName,
                    std::span<const std::uint8_t> data);

}  // namespace qasirola::host::printer
