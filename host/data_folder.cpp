/*
 * Picks the data folder in two steps: the environment and the executable's location become an
 * ordered candidate list, then a walk over that list creates and probes folders until one is
 * accepted. Building the list creates nothing; folders appear on disk only as the walk reaches
 * them, so candidates after the accepted one stay untouched. Both inputs and the log are passed
 * in, which keeps the order and the choice separate from the real environment.
 */
#include "host/data_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "store/vault_store.h"

namespace qasirola::host {
namespace {

constexpr const char* WRITE_TEST = ".write-test";

// An empty value counts as unset, so the callers move on to their HOME fallback in both cases.
std::optional<std::filesystem::path> absoluteVariable(const std::function<const char*(const char*)>& getenv,
                                                      const char* name) {
  const char* value = getenv(name);
  if (!value || !*value) return std::nullopt;
  std::filesystem::path path(value);
  // The XDG rules ignore a relative path.
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

// The kernel's link names the running binary whatever the working directory is. A failed read
// gives an empty path, which drops the program folder from the candidates.
std::filesystem::path executableFolder() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : exe.parent_path();
}

// Writes "ok" to `file`, replacing what is there; the error text on failure.
std::optional<std::string> writeProbe(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::strerror(errno);
  std::optional<std::string> failure;
  if (::write(fd, "ok", 2) != 2) failure = std::strerror(errno);
  // Closing can still report a delayed write error. An earlier write failure is kept, being the
  // first cause.
  if (::close(fd) != 0 && !failure) failure = std::strerror(errno);
  return failure;
}

}  // namespace

std::vector<std::filesystem::path> dataFolderCandidates(const std::function<const char*(const char*)>& getenv,
                                                        const std::filesystem::path& programFolder) {
  std::vector<std::filesystem::path> out;
  const auto home = absoluteVariable(getenv, "HOME");
  const auto dataHome = absoluteVariable(getenv, "XDG_DATA_HOME");
  // With only HOME=/home/a this gives /home/a/.local/share/com.qasirola.pos and later
  // /home/a/.config/com.qasirola.pos; with XDG_DATA_HOME=/d it gives /d/com.qasirola.pos, then
  // /d/QasirolaPOS.
  if (dataHome) {
    out.push_back(*dataHome / APP_IDENTIFIER);
  } else if (home) {
    out.push_back(*home / ".local" / "share" / APP_IDENTIFIER);
  }
  if (dataHome) out.push_back(*dataHome / "QasirolaPOS");
  if (const auto configHome = absoluteVariable(getenv, "XDG_CONFIG_HOME")) {
    out.push_back(*configHome / APP_IDENTIFIER);
  } else if (home) {
    out.push_back(*home / ".config" / APP_IDENTIFIER);
  }
  if (!programFolder.empty()) out.push_back(programFolder / "QasirolaPOS-data");
  return out;
}

std::vector<std::filesystem::path> dataFolderCandidates() {
  return dataFolderCandidates([](const char* name) { return std::getenv(name); }, executableFolder());
}

std::filesystem::path chooseDataFolder(const std::vector<std::filesystem::path>& candidates,
                                       const std::function<void(const std::string&)>& log) {
  for (const auto& candidate : candidates) {
    std::error_code error;
    // A folder that already exists is no error here, so later starts pass this step too.
    std::filesystem::create_directories(candidate, error);
    if (error) {
      log("data directory rejected: mkdir " + candidate.string() + ": " + error.message());
      continue;
    }
    const auto probe = candidate / WRITE_TEST;
    if (const auto failure = writeProbe(probe)) {
      // A full disk must not hide the shop behind an empty folder elsewhere: the shop opens from
      // where it is, and its saves report the full disk until there is room again.
      if (std::filesystem::exists(candidate / "files" / store::VaultStore::MAIN_RECORD, error)) {
        // The probe may have been created before its write failed. A failed removal does not
        // change the choice.
        std::filesystem::remove(probe, error);
        log("data directory: " + candidate.string() + " (holds the shop; not writable now: " + *failure + ")");
        return candidate;
      }
      log("data directory rejected: write " + probe.string() + ": " + *failure);
      continue;
    }
    std::filesystem::remove(probe, error);
    log("data directory: " + candidate.string());
    return candidate;
  }
  throw std::runtime_error(NO_DATA_FOLDER);
}

}  // namespace qasirola::host
