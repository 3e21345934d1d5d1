#include "host/data_folder.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace qasirola::host {
namespace {

std::optional<std::filesystem::path> absoluteFromEnv(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  std::filesystem::path path(value);
  // The XDG rules ignore a relative path.
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace

std::vector<std::filesystem::path> dataFolderCandidates() {
  std::vector<std::filesystem::path> out;
  if (const auto xdg = absoluteFromEnv("XDG_DATA_HOME")) {
    out.push_back(*xdg / APP_IDENTIFIER);
  } else if (const auto home = absoluteFromEnv("HOME")) {
    out.push_back(*home / ".local" / "share" / APP_IDENTIFIER);
  }
  return out;
}

std::filesystem::path chooseDataFolder(const std::function<void(const std::string&)>& log) {
  for (const auto& candidate : dataFolderCandidates()) {
    std::error_code error;
    std::filesystem::create_directories(candidate, error);
    if (error) {
      log("data directory rejected: mkdir " + candidate.string() + ": " + error.message());
      continue;
    }
    log("data directory: " + candidate.string());
    return candidate;
  }
  throw std::runtime_error(NO_DATA_FOLDER);
}

}  // namespace qasirola::host
