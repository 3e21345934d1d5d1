/*
 * Builds the raw bytes for a receipt printer's drawer pulse and test page, and the date text
 * printed on that page; sending them is left to the caller.
 */
#include "host/printer/escpos.h"

#include <ctime>

namespace qasirola::host::printer {
namespace {

constexpr std::uint8_t ESC = 0x1B;
constexpr std::uint8_t GS = 0x1D;
constexpr std::uint8_t LF = 0x0A;

void append(std::vector<std::uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

std::vector<std::uint8_t> drawerPulse(bool pin5) {
  // Pulse on for 25 × 2 ms, off for 250 × 2 ms.
  return {ESC, 'p', static_cast<std::uint8_t>(pin5 ? 1 : 0), 25, 250};
}

std::vector<std::uint8_t> printerTestPage(std::string_view localDateTime) {
  std::vector<std::uint8_t> out = {ESC, '@', ESC, 'a', 1, ESC, 'E', 1};
  append(out, "Qasirola POS");
  out.push_back(LF);
  out.insert(out.end(), {ESC, 'E', 0});
  append(out, "Test imprimante OK");
  out.push_back(LF);
  append(out, localDateTime);
  out.insert(out.end(), {LF, LF, LF, LF});
  // Function 66 feeds the paper to the cutter before cutting; 0 adds no further feed.
  out.insert(out.end(), {GS, 'V', 66, 0});
  return out;
}

std::string frenchLocalDateTime(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  // Fills the caller's own struct, so printing workers do not share the static buffer of
  // `localtime`.
  localtime_r(&seconds, &local);
  char text[32];
  // The result takes 19 characters plus the terminator, which the returned size leaves out.
  const auto size = std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &local);
  return std::string(text, size);
}

}  // namespace qasirola::host::printer
