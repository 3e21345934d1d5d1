#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/json.h"

namespace qasirola::app {

// The settings of this machine (printer, drawer, on-screen keyboard). They stay outside the shop's
// vault, so they follow neither backups nor restores.
struct DeviceSettings {
  // Defaults to whether the screen is a touch screen, which only the front end can tell: unknown
  // (left out of the record) until stored or hinted.
  std::optional<bool> osk;
  std::string oskLang = "ar";
  bool oskLarge = false;
  std::string printer;
  bool drawerPin5 = false;
  bool drawerOnCash = true;
  // In the window, receipts and Z reports go straight to `printer` without the print dialog.
  bool silentReceipts = true;
};

Json toJson(const DeviceSettings& settings);
// `base` with every field of `record` that has a valid value laid over it; anything else in the
// record is ignored.
DeviceSettings mergeDeviceSettings(DeviceSettings base, const Json& record);

inline constexpr const char* DEVICE_SETTINGS_NOT_SAVED =
    "تعذر حفظ إعدادات هذا الجهاز على القرص. تبقى التغييرات سارية حتى إغلاق البرنامج.";

// The record kept as "device.json" in the data folder. Loaded once; every change is merged into the
// live record and the whole record written back durably. A missing or unreadable file gives the
// defaults; a failed write keeps the change in the live record until the program ends and throws
// store::PosError DEVICE_SETTINGS_NOT_SAVED (code "storage"), so the screen can say so. Lives on the
// shop thread.
class DeviceSettingsStore {
 public:
  static constexpr const char* FILE_NAME = "device.json";

  explicit DeviceSettingsStore(std::filesystem::path dataFolder);

  // `touch` (the front end's touch-point test) gives `osk` when nothing is stored for it.
  const DeviceSettings& load(std::optional<bool> touch = std::nullopt);
  const DeviceSettings& update(const Json& changes, std::optional<bool> touch = std::nullopt);

  // The sort chosen on a screen's list ("qlpos.sort." + screen), kept in "sort.json" beside the
  // device record and written the same way; none while nothing is stored. A screen key is a short
  // lower-case word.
  static constexpr const char* SORT_FILE_NAME = "sort.json";
  std::optional<std::string> loadSortChoice(std::string_view screen);
  void saveSortChoice(std::string_view screen, std::string_view sort);

 private:
  const Json& sortChoices();

  std::filesystem::path file_;
  std::filesystem::path sortFile_;
  std::optional<DeviceSettings> live_;
  std::optional<Json> sortChoices_;
};

}  // namespace qasirola::app
