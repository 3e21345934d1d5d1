#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/device_settings.h"

namespace qasirola::app {

// One receipt or Z report printed straight to the chosen receipt printer, without the print
// dialog: what the window needs to print it.
struct SilentPrintJob {
  std::string kind;  // "receipt" or "zReport"
  std::string printer;
  int paperWidthMm = 58;
};

// The kinds that may print without the dialog; anything else (invoices, labels, the cash book)
// always shows it.
bool isSilentPrintKind(std::string_view kind);

// The silent print the settings of this machine allow for `kind`, or none: only in the native
// window, with a receipt printer chosen and silent receipts left on. `receiptWidth` is the shop's
// `receipt_width` setting ("80" for the wide roll, anything else the narrow one).
std::optional<SilentPrintJob> silentPrintJob(const DeviceSettings& device, bool nativeShell, std::string_view kind,
                                             std::string_view receiptWidth);

// The one silent print the front end asked for just before it prints. It is taken by the next
// print only and lapses after LIFETIME, so a print nobody asked for never skips the dialog.
// Armed on the shop thread, taken on the window's thread.
class SilentPrintArming {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds LIFETIME{10};

  // Replaces any job armed before.
  void arm(SilentPrintJob job, Clock::time_point now = Clock::now());
  // The armed job when it is still fresh; either way nothing stays armed.
  std::optional<SilentPrintJob> take(Clock::time_point now = Clock::now());

 private:
  std::mutex mutex_;
  std::optional<SilentPrintJob> job_;
  Clock::time_point armedAt_{};
};

}  // namespace qasirola::app
