/*
 * Keeps this machine's settings and the sort choices of its screens in two JSON files, each cached
 * in memory after the first read. Reading is forgiving: a file that is missing, broken or not an
 * object counts as empty, and fields of the wrong type are skipped. A change goes into the cached
 * record first and then the whole record is rewritten through writeRecord, which throws when the
 * disk refuses.
 */
#include "app/device_settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <sstream>
#include <system_error>

#include "store/pos_error.h"

namespace qasirola::app {
namespace {

// A template so that it fills both plain bool fields and the optional osk. A value of another
// type, such as 1 for true, leaves the field as it was.
template <class Field>
void takeBool(const Json& record, const char* key, Field& field) {
  const auto it = record.find(key);
  if (it != record.end() && it->is_boolean()) field = it->get<bool>();
}

void takeText(const Json& record, const char* key, std::string& field) {
  const auto it = record.find(key);
  if (it != record.end() && it->is_string()) field = it->get<std::string>();
}

Json readRecord(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, broken text gives a discarded value, which is not an object; callers test
  // is_object and so treat it like a missing file.
  return Json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
}

[[noreturn]] void failToSave() { throw store::PosError(DEVICE_SETTINGS_NOT_SAVED, "storage"); }

// Written to a temporary file beside the old one, flushed to disk, renamed over it and the folder
// flushed: a crash or a power cut at any instant leaves the whole old record or the whole new one.
void writeRecord(const std::filesystem::path& file, const Json& record) {
  const std::string text = record.dump(2) + '\n';
  auto temp = file;
  temp += ".tmp";
  // O_TRUNC clears what an interrupted save left behind, O_NOFOLLOW makes the open fail if the
  // name is a symbolic link, and 0600 limits the file to its owner.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) failToSave();
  // Always ends in a throw, so the code after a call to it does not run.
  const auto abandon = [&] {
    ::close(fd);
    ::unlink(temp.c_str());
    failToSave();
  };
  std::size_t done = 0;
  while (done < text.size()) {
    // A write may take only part of the text: if 200 of 300 bytes go out, the next round starts at
    // byte 200 with 100 left. An interrupted call is simply repeated.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) abandon();
    done += static_cast<std::size_t>(n);
  }
  // Must come before the rename, or a power cut could leave the final name pointing at content
  // that never reached the disk.
  if (::fsync(fd) != 0) abandon();
  // The descriptor is given up by close even when it fails, so this path cannot use abandon, which
  // would close it again.
  if (::close(fd) != 0 || ::rename(temp.c_str(), file.c_str()) != 0) {
    ::unlink(temp.c_str());
    failToSave();
  }
  // The rename itself lasts only once the folder is flushed. The new record already has its final
  // name here, so a failure from now on throws although the file shows the new content.
  const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) failToSave();
  const bool flushed = ::fsync(folder) == 0;
  ::close(folder);
  if (!flushed) failToSave();
}

// Accepts 1 to 40 characters from the listed set: "products" gives "qlpos.sort.products", while
// "Products" throws.
std::string sortKey(std::string_view screen) {
  const bool valid = !screen.empty() && screen.size() <= 40 &&
                     screen.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-") == std::string_view::npos;
  if (!valid) throw std::invalid_argument("a sort choice's screen is a short lower-case word");
  return "qlpos.sort." + std::string(screen);
}

}  // namespace

Json toJson(const DeviceSettings& s) {
  Json record = {{"oskLang", s.oskLang},       {"oskLarge", s.oskLarge},
                           {"printer", s.printer},       {"drawerPin5", s.drawerPin5},
                           {"drawerOnCash", s.drawerOnCash}, {"silentReceipts", s.silentReceipts}};
  // Left out while unknown, so the next start can still take it from the touch hint.
  if (s.osk) record["osk"] = *s.osk;
  return record;
}

DeviceSettings mergeDeviceSettings(DeviceSettings base, const Json& record) {
  if (!record.is_object()) return base;
  takeBool(record, "osk", base.osk);
  // Read into a copy first, so an unsupported value such as "en" keeps the language already set.
  std::string lang = base.oskLang;
  takeText(record, "oskLang", lang);
  if (lang == "ar" || lang == "fr") base.oskLang = lang;
  takeBool(record, "oskLarge", base.oskLarge);
  takeText(record, "printer", base.printer);
  takeBool(record, "drawerPin5", base.drawerPin5);
  takeBool(record, "drawerOnCash", base.drawerOnCash);
  takeBool(record, "silentReceipts", base.silentReceipts);
  return base;
}

DeviceSettingsStore::DeviceSettingsStore(std::filesystem::path dataFolder)
    : file_(dataFolder / FILE_NAME), sortFile_(dataFolder / SORT_FILE_NAME) {}

const DeviceSettings& DeviceSettingsStore::load(std::optional<bool> touch) {
  if (!live_) live_ = mergeDeviceSettings(DeviceSettings{}, readRecord(file_));
  // A stored value wins over the hint, and the first hint taken stays for the rest of the run.
  if (!live_->osk && touch) live_->osk = touch;
  return *live_;
}

const DeviceSettings& DeviceSettingsStore::update(const Json& changes, std::optional<bool> touch) {
  // load runs first, so the changes land on the stored record and a hinted osk is saved along with
  // them.
  live_ = mergeDeviceSettings(load(touch), changes);
  writeRecord(file_, toJson(*live_));
  return *live_;
}

const Json& DeviceSettingsStore::sortChoices() {
  if (!sortChoices_) {
    Json record = readRecord(sortFile_);
    sortChoices_ = record.is_object() ? std::move(record) : Json::object();
  }
  return *sortChoices_;
}

std::optional<std::string> DeviceSettingsStore::loadSortChoice(std::string_view screen) {
  const auto& choices = sortChoices();
  const auto it = choices.find(sortKey(screen));
  if (it == choices.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

void DeviceSettingsStore::saveSortChoice(std::string_view screen, std::string_view sort) {
  if (sort.size() > 40) throw std::invalid_argument("a sort choice is a short word");
  const std::string key = sortKey(screen);
  // Called only to fill sortChoices_, which the next line dereferences.
  sortChoices();
  (*sortChoices_)[key] = std::string(sort);
  writeRecord(sortFile_, *sortChoices_);
}

}  // namespace qasirola::app
