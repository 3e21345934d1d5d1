/*
 * Turns the device settings into a job that prints without the dialog, or none, and keeps at most
 * one such job under a mutex until a print takes it or a later one replaces it.
 */
#include "app/silent_print.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace qasirola::app {

bool isSilentPrintKind(std::string_view kind) { return kind == "receipt" || kind == "zReport"; }

std::optional<SilentPrintJob> silentPrintJob(const DeviceSettings& device, bool nativeShell, std::string_view kind,
                                             std::string_view receiptWidth) {
  // True for an empty name as well as a blank one. The unsigned char matters: isspace is undefined
  // for negative values.
  const bool noPrinter = std::all_of(device.printer.begin(), device.printer.end(),
                                     [](unsigned char c) { return std::isspace(c) != 0; });
  if (!nativeShell || !device.silentReceipts || noPrinter || !isSilentPrintKind(kind)) return std::nullopt;
  return SilentPrintJob{std::string(kind), device.printer, receiptWidth == "80" ? 80 : 58};
}

void SilentPrintArming::arm(SilentPrintJob job, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  job_ = std::move(job);
  armedAt_ = now;
}

std::optional<SilentPrintJob> SilentPrintArming::take(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto job = std::exchange(job_, std::nullopt);
  // The exchange has already emptied the slot, so a stale job is gone for good. One exactly 10 s
  // old still prints.
  if (job && (now < armedAt_ || now - armedAt_ > LIFETIME)) return std::nullopt;
  return job;
}

}  // namespace qasirola::app
