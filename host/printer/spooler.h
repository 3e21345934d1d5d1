#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/pos_error.h"

namespace qasirola::host::printer {

// A failure of the print system, answered with code "printer" and, as its message, the short text
// the front end turns into the user's message: "enum:{code}", "open:{code}", "startdoc:{code}",
// "write:{code}".
class SpoolerError : public store::PosError {
 public:
  explicit SpoolerError(const std::string& text) : store::PosError(text, "printer") {}
};

struct PrinterList {
  std::vector<std::string> printers;          // in the print system's order
  std::optional<std::string> defaultPrinter;  // the system's default printer, when there is one
};

// The machine's print system as the printer commands need it: its printers, and one raw job.
// CUPS stands behind it on Linux; the Windows spooler would sit behind the same two calls. Calls
// block, so they run on a printing worker, never on the window's thread.
class RawSpooler {
 public:
  virtual ~RawSpooler() = default;

  // Throws SpoolerError "enum:{code}".
  virtual PrinterList listPrinters() = 0;
  // Sends `data` unchanged as one job named `jobName` to `printer` (the name as given) and returns
  // how many bytes the print system accepted. Throws SpoolerError "open:", "startdoc:" or "write:".
  virtual std::size_t printRaw(const std::string& printer, const std::string& jobName,
                               std::span<const std::uint8_t> data) = 0;
};

}  // namespace qasirola::host::printer
