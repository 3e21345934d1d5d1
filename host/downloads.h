#pragma once

#include <webkit/webkit.h>

#include <filesystem>
#include <functional>
#include <string_view>

namespace qasirola::host {

// The user's downloads folder: the XDG download directory, else ~/Downloads.
std::filesystem::path downloadsFolder();

// Where a download named `suggested` goes in `folder`: only the file name part is kept (no path
// can be smuggled in), and an existing file is never replaced: "name (2).ext", "name (3).ext" …
std::filesystem::path downloadDestination(const std::filesystem::path& folder, std::string_view suggested);

// Saves every download of `session` (backups offered as blob: links) to the downloads folder.
// `saved` hears the path of each finished one.
void saveDownloads(WebKitNetworkSession* session, std::function<void(const std::filesystem::path&)> saved);

}  // namespace qasirola::host
