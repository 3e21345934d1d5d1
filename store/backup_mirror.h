#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio/thread_pool.hpp>

#include "store/clock.h"

namespace qasirola::store {

class VaultStore;

// The system calls of a copy into the second place, replaceable so that tests can make that disk
// read-only or full.
struct MirrorOps {
  std::function<int(int dirFd, const char* name, int flags, mode_t mode)> openAt;
  std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
  std::function<int(int fd)> fsync;
  static MirrorOps system();
};

// What is known of the second place, kept in the data folder across starts.
struct MirrorState {
  std::string folder;                      // empty: no second place
  std::optional<std::string> lastCopyAt;   // when the last copy reached it (ISO-8601 UTC)
  std::optional<std::string> lastCopyName;
  // Why the last attempt failed ("missing", "full", "not_writable" or "failed"); cleared by a copy
  // that reaches the place.
  std::optional<std::string> problem;
  std::optional<std::string> problemAt;
  std::string problemDetail;  // the system's reason, for whoever reads the state file
};

struct MirrorWarning {
  std::string code;  // a problem code, "stale" or "never"
  std::string message;
};

// A second folder (a USB stick, a network share) that receives a copy of each daily backup and
// each exported backup, so that the shop survives the death of its own disk.
//
// Copies run one at a time on the mirror's own thread: a slow or hung place never holds the shop,
// its saves or its own backups. A copy that fails is recorded (and shown as a warning), never
// thrown. Each copy is written to a temporary file in that folder, flushed, renamed over the final
// name and the folder flushed, so the place holds whole backups only.
//
// The folder comes from the user: every file is reached through a handle on that folder, with
// names of our own (backup-YYYY-MM-DD.qlpos, qasirola-backup-YYYY-MM-DD.qlpos) and without
// following links, so nothing is ever written outside it. Both kinds keep the newest
// DAILY_BACKUPS_KEPT, as the shop's own backups do.
class BackupMirror {
 public:
  static constexpr const char* STATE_FILE = "second-backup.json";
  static constexpr std::chrono::hours STALE_AFTER{48};
  static constexpr std::size_t COPIES_KEPT = 30;
  static constexpr std::size_t MAX_FOLDER_BYTES = 1024;

  explicit BackupMirror(std::filesystem::path dataFolder, std::function<std::string()> now = nowIso,
                        MirrorOps ops = MirrorOps::system());
  // Waits for the copy under way and the queued ones.
  ~BackupMirror();
  BackupMirror(const BackupMirror&) = delete;
  BackupMirror& operator=(const BackupMirror&) = delete;

  // Takes `folder` as the second place after checking it (an absolute path to an existing folder
  // this program can write, outside its data folder); the empty text removes the place. A refusal
  // is a PosError with the reason in Arabic and changes nothing.
  void setFolder(std::string_view folder);
  MirrorState state() const;
  // True while a copy waits or runs.
  bool busy() const;
  // What the screen should warn about: the last attempt's problem, a last copy older than
  // STALE_AFTER, or no copy at all yet. Empty without a second place.
  std::vector<MirrorWarning> warnings() const;

  // Copies the store's newest daily backup unless the place already has it (or always, when asked
  // for: the user's "copy now" after mending the place).
  void copyNewestDaily(std::shared_ptr<const VaultStore> store, bool evenIfThere = false);
  // Copies an exported backup under `name` (qasirola-backup-YYYY-MM-DD.qlpos).
  void copyExport(std::string name, std::shared_ptr<const std::vector<std::uint8_t>> bytes);
  // Blocks until no copy waits or runs.
  void waitIdle();

  static bool isDailyName(std::string_view name);
  static bool isExportName(std::string_view name);

 private:
  void queue(std::function<void(const std::string& folder)> job);
  void copyInto(const std::string& folder, const std::string& name, const std::uint8_t* data, std::size_t size);
  void recordCopy(const std::string& folder, const std::string& name, std::optional<std::string> at = std::nullopt);
  void recordProblem(const std::string& folder, int errorNumber, const std::string& detail);
  void persist();  // under mutex_
  void load();

  std::filesystem::path dataFolder_;
  std::filesystem::path stateFile_;
  std::function<std::string()> now_;
  MirrorOps ops_;

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  MirrorState state_;
  std::size_t pending_ = 0;
  asio::thread_pool thread_{1};
};

}  // namespace qasirola::store
