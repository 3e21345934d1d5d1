#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qasirola::host {

// What the program does with the shop on its way out.
struct ShopExit {
  // Closes the shop, saving it when dirty; the failure of that save, or null.
  std::function<std::exception_ptr()> closeShop;
  // The shop as it stands, sealed like its own file (empty when no shop is open).
  std::function<std::vector<std::uint8_t>()> sealShop;
};

struct LastSaveOptions {
  int attempts = 3;
  std::chrono::milliseconds pause{1000};
};

// The last save before the program ends, which must never throw the shop away: the save is tried
// `attempts` times; when it still fails, the sealed shop goes to a new file beside the data folder
// (or in the temporary folder when that cannot be written), a vault that the restore screen opens
// with the recovery password. Returns nothing when the shop was saved, otherwise the fatal report
// naming that file (or saying that it could not be written anywhere).
std::optional<std::string> saveBeforeExit(const ShopExit& shop, const std::filesystem::path& dataFolder,
                                          LastSaveOptions options = {});

}  // namespace qasirola::host
