/*
 * Checks how a device's settings are read, changed and written to device.json, and how sort
 * choices are kept in sort.json. Stored fields are laid over defaults on load, and an update
 * merges into the record in memory before it is written out. The tests therefore look at both
 * sides: the live record, and what a second store or a plain parse finds on disk. Every test works
 * in a temporary folder of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/device_settings.h"
#include "store/pos_error.h"
#include "store/temp_folder.h"

namespace qasirola::app {
namespace {

// The stream is a temporary, closed at the end of the statement, so the text is on disk before a
// store reads it.
void writeFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

TEST(DeviceSettings, StoredFieldsLieOverTheDefaultsOneByOne) {
  const Json defaults = {{"oskLang", "ar"},       {"oskLarge", false},     {"printer", ""},
                         {"drawerPin5", false},   {"drawerOnCash", true},  {"silentReceipts", true}};
  struct Case {
    const char* what;
    std::string stored;  // empty: no file
    Json expected;
  };
  // Copies the defaults and replaces only the named fields, so each expected record states just
  // its difference.
  auto with = [&](Json changes) {
    auto out = defaults;
    out.update(changes);
    return out;
  };
  // In the mixed record, oskLarge has the wrong type, oskLang a value that is not accepted and x
  // is unknown; only drawerOnCash is taken. The defaults hold no osk, as load() without a touch
  // hint leaves it out until it is stored.
  const Case cases[] = {
      {"no file", "", defaults},
      {"only a printer", R"({"printer":"EPSON TM-T20"})", with({{"printer", "EPSON TM-T20"}})},
      {"unreadable", "{not json", defaults},
      {"not a record", "[1,2]", defaults},
      {"wrong types and values are ignored", R"({"oskLarge":"yes","oskLang":"en","drawerOnCash":false,"x":1})",
       with({{"drawerOnCash", false}})},
      {"keyboard stored", R"({"osk":true,"oskLang":"fr"})", with({{"osk", true}, {"oskLang", "fr"}})},
  };
  for (const auto& c : cases) {
    qasirola::testing::TempFolder folder;
    if (!c.stored.empty()) writeFile(folder.path() / "device.json", c.stored);
    DeviceSettingsStore store(folder.path());
    EXPECT_EQ(toJson(store.load()), c.expected) << c.what;
  }
}

TEST(DeviceSettings, TouchGivesTheKeyboardDefaultOnlyWhileNothingIsStored) {
  qasirola::testing::TempFolder folder;
  DeviceSettingsStore fresh(folder.path());
  // The argument says whether the device has touch; with no file, that decides osk.
  EXPECT_EQ(fresh.load(true).osk, true);

  writeFile(folder.path() / "device.json", R"({"osk":false})");
  DeviceSettingsStore stored(folder.path());
  EXPECT_EQ(stored.load(true).osk, false);
}

TEST(DeviceSettings, ChangesMergeIntoTheLiveRecordAndAreWrittenWhole) {
  qasirola::testing::TempFolder folder;
  {
    DeviceSettingsStore store(folder.path());
    store.update({{"printer", "Caisse"}});
    // A bad field does not spoil its neighbours: drawerPin5 is taken while "de" leaves oskLang at
    // "ar". The printer from the first update is still there.
    const auto& live = store.update({{"drawerPin5", true}, {"oskLang", "de"}}, false);
    EXPECT_EQ(live.printer, "Caisse");
    EXPECT_TRUE(live.drawerPin5);
    EXPECT_EQ(live.oskLang, "ar");
  }
  // The first store is gone by now, so these values can only come from the file.
  DeviceSettingsStore reopened(folder.path());
  const auto& loaded = reopened.load();
  EXPECT_EQ(loaded.printer, "Caisse");
  EXPECT_TRUE(loaded.drawerPin5);
  EXPECT_EQ(loaded.osk, false);  // the touch test given with the change was written too
  EXPECT_TRUE(loaded.drawerOnCash);
}

// A record the program could not write is said, not swallowed; the change still holds for this run.
TEST(DeviceSettings, AFailedWriteIsReportedAndTheChangeStillHolds) {
  qasirola::testing::TempFolder folder;
  DeviceSettingsStore store(folder.path() / "missing-folder");
  // Turns a write into the message it was refused with. "no error" makes a write that wrongly
  // succeeds fail the comparison; other exceptions pass through and fail the test.
  const auto refused = [](auto write) {
    try {
      write();
    } catch (const store::PosError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(refused([&] { store.update({{"printer", "P"}}); }), DEVICE_SETTINGS_NOT_SAVED);
  // The folder does not exist, so "P" comes from memory: the change was kept although update
  // threw.
  EXPECT_EQ(store.load().printer, "P");
  EXPECT_EQ(refused([&] { store.saveSortChoice("products", "name"); }), DEVICE_SETTINGS_NOT_SAVED);
  EXPECT_EQ(store.loadSortChoice("products"), "name");
}

// Each write replaces the record whole and leaves no temporary file behind.
TEST(DeviceSettings, WritesReplaceTheRecordWhole) {
  qasirola::testing::TempFolder folder;
  DeviceSettingsStore store(folder.path());
  // A long record followed by a short one: had the second been written over the first without
  // cutting it, the leftover tail would break the parse below.
  store.update({{"printer", std::string(5000, 'x')}});
  store.update({{"printer", "P"}});
  store.saveSortChoice("products", "name");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) names.push_back(entry.path().filename());
  // Directory order is unspecified, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"device.json", "sort.json"}));
  std::ifstream in(folder.path() / "device.json");
  const auto stored = Json::parse(in);
  EXPECT_EQ(stored["printer"], "P");
}

}  // namespace
}  // namespace qasirola::app
