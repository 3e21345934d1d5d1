#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qasirola::host::printer {

inline constexpr const char* DEFAULT_JOB_NAME = "Qasirola POS";
inline constexpr const char* DRAWER_JOB_NAME = "Qasirola POS - drawer";
inline constexpr const char* TEST_JOB_NAME = "Qasirola POS - test";

// ESC p m 25 250: the cash-drawer kick on connector pin 2 (m = 0) or pin 5 (m = 1).
std::vector<std::uint8_t> drawerPulse(bool pin5);

// The printer test page: initialise, centre, "Qasirola POS" in bold, "Test imprimante OK", the
// given date and time, four line feeds, feed and partial cut.
std::vector<std::uint8_t> printerTestPage(std::string_view localDateTime);

// A moment in local time as French (Morocco) writes it: "dd/mm/yyyy hh:mm:ss".
std::string frenchLocalDateTime(std::chrono::system_clock::time_point when);

}  // namespace qasirola::host::printer
