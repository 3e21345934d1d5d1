#include "host/printer/cups_spooler.h"

#include <cups/cups.h>

#include <string>

#include "host/printer/spooler_errors.h"

namespace qasirola::host::printer {
namespace {

// The IPP status of the last call on this thread, or `fallback` when IPP reports no error.
int failureCode(int fallback) {
  const int status = cupsLastError();
  return status >= IPP_FIRST_ERROR ? status : fallback;
}

[[noreturn]] void fail(const char* tag, int code) { throw SpoolerError(std::string(tag) + ":" + std::to_string(code)); }

// Owns the list cupsGetDests hands out.
struct Destinations {
  Destinations() { count = cupsGetDests(&list); }
  ~Destinations() { cupsFreeDests(count, list); }
  Destinations(const Destinations&) = delete;
  Destinations& operator=(const Destinations&) = delete;

  cups_dest_t* list = nullptr;
  int count = 0;
};

// The IPP status when the scheduler cannot be reached (a server error while listing), else 0.
int schedulerFailure() {
  Destinations dests;
  const int status = cupsLastError();
  return dests.count == 0 && status >= IPP_FIRST_SERVER_ERROR ? status : 0;
}

class CupsSpooler final : public RawSpooler {
 public:
  PrinterList listPrinters() override {
    Destinations dests;
    // No printers and a failure, as opposed to a scheduler that knows no printer (not-found).
    if (dests.count == 0) {
      const int status = cupsLastError();
      if (status >= IPP_FIRST_ERROR && status != IPP_NOT_FOUND) fail("enum", status);
    }
    PrinterList out;
    for (int i = 0; i < dests.count; ++i) {
      const cups_dest_t& dest = dests.list[i];
      // Instances ("name/instance") are option presets of the same queue.
      if (dest.instance || !dest.name || !*dest.name) continue;
      out.printers.emplace_back(dest.name);
      if (dest.is_default) out.defaultPrinter = dest.name;
    }
    if (!out.defaultPrinter) {
      if (const char* name = cupsGetDefault(); name && *name) out.defaultPrinter = name;
    }
    return out;
  }

  std::size_t printRaw(const std::string& printer, const std::string& jobName,
                       std::span<const std::uint8_t> data) override {
    // Creating a job for an unknown queue fails like an unreachable scheduler does, so the printer
    // is looked up first.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (!dest) {
      const int status = cupsLastError();
      // A scheduler that is not running also "does not know" the printer: say which it is.
      if (const int unreachable = schedulerFailure()) fail("open", unreachable);
      fail("open", status >= IPP_FIRST_ERROR ? openFailureCode(status) : PRINTER_NOT_FOUND);
    }
    cupsFreeDests(1, dest);

    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.c_str(), jobName.c_str(), 0, nullptr);
    if (job == 0) {
      const int status = cupsLastError();
      const int openCode = openFailureCode(status);
      if (openCode != status) fail("open", openCode);
      fail("startdoc", failureCode(status));
    }

    const http_status_t started =
        cupsStartDocument(CUPS_HTTP_DEFAULT, printer.c_str(), job, jobName.c_str(), CUPS_FORMAT_RAW, 1);
    if (started != HTTP_STATUS_CONTINUE) {
      const int code = failureCode(started);
      cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), job, 0);
      fail("startdoc", code);
    }

    const http_status_t written = cupsWriteRequestData(
        CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(data.data()), data.size());
    if (written != HTTP_STATUS_CONTINUE) {
      const int code = failureCode(written);
      cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.c_str());
      cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), job, 0);
      fail("write", code);
    }

    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.c_str());
    if (finished > IPP_STATUS_OK_EVENTS_COMPLETE) {
      cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), job, 0);
      fail("write", failureCode(finished));
    }
    return data.size();
  }
};

}  // namespace

std::unique_ptr<RawSpooler> makeCupsSpooler() { return std::make_unique<CupsSpooler>(); }

}  // namespace qasirola::host::printer
