#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qasirola::host {

inline constexpr const char* APP_IDENTIFIER = "com.qasirola.pos";
inline constexpr const char* NO_DATA_FOLDER = "لا يوجد مجلد قابل للكتابة لحفظ بيانات البرنامج.";

// Where the program may keep its data, best first:
//   1. the XDG data home (or ~/.local/share) joined with the application identifier;
//   2. $XDG_DATA_HOME/QasirolaPOS, only when XDG_DATA_HOME is set;
//   3. the XDG config home (or ~/.config) joined with the application identifier;
//   4. the program's own folder joined with "QasirolaPOS-data".
// A candidate that cannot be determined (a missing or relative variable, no HOME, an unknown
// program folder) is left out. `getenv` and `programFolder` are there for tests.
std::vector<std::filesystem::path> dataFolderCandidates(
    const std::function<const char*(const char*)>& getenv, const std::filesystem::path& programFolder);
// The same from this process's environment and executable.
std::vector<std::filesystem::path> dataFolderCandidates();

// The first candidate that can be created and written: each is created with its parents, then the
// two bytes "ok" are written to ".write-test" inside it, which is removed again from the chosen one.
// A rejected candidate is reported through `log` as "data directory rejected: mkdir {path}:
// {error}" or "… write {file}: {error}", the chosen one as "data directory: {path}". A candidate
// that already holds the shop is chosen even when the write fails (a full disk), so the shop is
// never left behind for an empty folder. Throws
// std::runtime_error with NO_DATA_FOLDER when none passes.
std::filesystem::path chooseDataFolder(const std::vector<std::filesystem::path>& candidates,
                                       const std::function<void(const std::string&)>& log);

}  // namespace qasirola::host
