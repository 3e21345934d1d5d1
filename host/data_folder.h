#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qasirola::host {

inline constexpr const char* APP_IDENTIFIER = "com.qasirola.pos";
inline constexpr const char* NO_DATA_FOLDER = "لا يوجد مجلد قابل للكتابة لحفظ بيانات البرنامج.";

// Where the program may keep its data, best first: the XDG data home (or ~/.local/share) joined
// with the application identifier. A candidate that cannot be determined is left out.
std::vector<std::filesystem::path> dataFolderCandidates();

// The first candidate that exists or can be created; each rejected one is reported through `log`
// as "data directory rejected: {reason}", the chosen one as "data directory: {path}". Throws
// std::runtime_error with NO_DATA_FOLDER when none passes.
std::filesystem::path chooseDataFolder(const std::function<void(const std::string&)>& log);

}  // namespace qasirola::host
