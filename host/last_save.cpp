/*
 * Makes the final attempt to keep the shop's changes at exit, going from the normal save to a
 * sealed copy in a new file. Each stage runs only when the one before it failed, and the returned
 * text grows with what happened, so the caller gets the save error together with the copy's path
 * or the reasons there is none.
 */
#include "host/last_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>
#include <stdexcept>
#include <thread>

#include "store/error_text.h"

namespace qasirola::host {
namespace {

namespace fs = std::filesystem;

std::string fallbackName() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return "qasirola-pos-unsaved-" + std::to_string(ms) + ".qlpos";
}

// A new file, never an existing one or a link planted in its place, readable by its owner only,
// flushed to disk before it counts as written.
void writeNewFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error(path.string() + ": " + std::strerror(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns zero sets no errno, so it is reported as a full disk.
    if (n <= 0) {
      const std::string reason = std::strerror(n < 0 ? errno : ENOSPC);
      ::close(fd);
      ::unlink(path.c_str());
      throw std::runtime_error(path.string() + ": " + reason);
    }
    done += static_cast<std::size_t>(n);
  }
  // A copy that may not have reached the disk is removed, so it cannot pass for a complete one.
  if (::fsync(fd) != 0) {
    const std::string reason = std::strerror(errno);
    ::close(fd);
    ::unlink(path.c_str());
    throw std::runtime_error(path.string() + ": " + reason);
  }
  ::close(fd);
}

}  // namespace

std::optional<std::string> saveBeforeExit(const ShopExit& shop, const fs::path& dataFolder, LastSaveOptions options) {
  std::string failure;
  for (int attempt = 1; attempt <= options.attempts; ++attempt) {
    const auto error = shop.closeShop();
    if (!error) return std::nullopt;
    failure = store::errorText(error);
    // There is no pause after the last try: three attempts wait twice, two seconds in all by
    // default.
    if (attempt < options.attempts) std::this_thread::sleep_for(options.pause);
  }
  std::string report = "last save failed: " + failure;

  std::vector<std::uint8_t> sealed;
  try {
    sealed = shop.sealShop();
  } catch (...) {
    return report + "; the unsaved shop could not be sealed: " + store::errorText(std::current_exception());
  }
  if (sealed.empty()) return report;

  std::error_code ec;
  const auto temporary = fs::temp_directory_path(ec);
  // "/data/shop/" has no file name and its parent is "/data/shop"; without this step the copy
  // would land inside the data folder instead of in "/data".
  const auto data = dataFolder.has_filename() ? dataFolder : dataFolder.parent_path();
  std::vector<fs::path> folders = {data.parent_path()};
  if (!ec) folders.push_back(temporary);
  const auto name = fallbackName();
  std::string reasons;
  // The first folder that takes the file ends the search; failures before it are not reported.
  for (const auto& folder : folders) {
    try {
      writeNewFile(folder / name, sealed);
      return report + "; the unsaved shop was written to " + (folder / name).string();
    } catch (const std::exception& e) {
      reasons += (reasons.empty() ? "" : "; ") + std::string(e.what());
    }
  }
  return report + "; the unsaved shop could not be written anywhere: " + reasons;
}

}  // namespace qasirola::host
