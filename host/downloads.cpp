/*
 * Routes a web session's downloads to the user's downloads folder without asking. Each started
 * download gets three handlers: one cleans the suggested name and picks a free path, one marks a
 * failure on the download object, and one passes the final path to the callback unless that mark
 * is set.
 */
#include "host/downloads.h"

#include <iostream>
#include <memory>
#include <string>
#include <system_error>

namespace qasirola::host {
namespace {

using Saved = std::function<void(const std::filesystem::path&)>;

// "../a/.b.pdf" becomes "b.pdf", while "a/" and ".." end up empty and become "download".
// Backslashes count as separators too.
std::string safeFileName(std::string_view suggested) {
  std::string name(suggested);
  if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
  // A leading dot would hide the file, and "." or ".." are no names.
  while (!name.empty() && name.front() == '.') name.erase(0, 1);
  return name.empty() ? "download" : name;
}

}  // namespace

std::filesystem::path downloadsFolder() {
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir && *dir) return dir;
  return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

std::filesystem::path downloadDestination(const std::filesystem::path& folder, std::string_view suggested) {
  const std::filesystem::path name = safeFileName(suggested);
  auto candidate = folder / name;
  // Only the last extension is split off: "a.tar.gz" is retried as "a.tar (2).gz".
  const auto stem = name.stem().string();
  const auto extension = name.extension().string();
  // The link itself is examined, not its target, so a dangling link also counts as a taken name.
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(candidate)); ++n) {
    candidate = folder / (stem + " (" + std::to_string(n) + ")" + extension);
  }
  return candidate;
}

void saveDownloads(WebKitNetworkSession* session, Saved saved) {
  // The session's handler owns one heap copy of the callback and each download's finished handler
  // owns another, so a download does not depend on the session's copy. GLib runs the deleter when
  // the handler is disconnected.
  g_signal_connect_data(
      session, "download-started",
      G_CALLBACK(+[](WebKitNetworkSession*, WebKitDownload* download, gpointer data) {
        g_signal_connect(download, "decide-destination",
                         G_CALLBACK(+[](WebKitDownload* download, const char* suggested, gpointer) -> gboolean {
                           const auto folder = downloadsFolder();
                           std::error_code ignored;
                           std::filesystem::create_directories(folder, ignored);
                           const auto destination = downloadDestination(folder, suggested ? suggested : "");
                           // If a file takes the name after the check above, the download fails
                           // instead of replacing it.
                           webkit_download_set_allow_overwrite(download, FALSE);
                           webkit_download_set_destination(download, destination.c_str());
                           return TRUE;
                         }),
                         nullptr);
        g_signal_connect_data(
            download, "finished",
            G_CALLBACK(+[](WebKitDownload* download, gpointer data) {
              const char* destination = webkit_download_get_destination(download);
              // WebKit emits "finished" after "failed" as well, so without this mark a failed
              // download would be announced as saved.
              if (g_object_get_data(G_OBJECT(download), "qasirola-failed")) return;
              if (destination && *static_cast<Saved*>(data)) (*static_cast<Saved*>(data))(destination);
            }),
            new Saved(*static_cast<Saved*>(data)), [](gpointer data, GClosure*) { delete static_cast<Saved*>(data); },
            GConnectFlags{});
        g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload* download, GError* error, gpointer) {
                           g_object_set_data(G_OBJECT(download), "qasirola-failed", GINT_TO_POINTER(1));
                           std::cerr << "[qasirola-pos] download failed: " << (error ? error->message : "?") << std::endl;
                         }),
                         nullptr);
      }),
      new Saved(std::move(saved)), [](gpointer data, GClosure*) { delete static_cast<Saved*>(data); }, GConnectFlags{});
}

}  // namespace qasirola::host
