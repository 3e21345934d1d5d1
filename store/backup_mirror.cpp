/*
 * Keeps second copies of backups in a folder the user picks, usually on another disk.
 * copyNewestDaily and copyExport hand their work to queue, which runs it on thread_ with the
 * folder as it was when queued; copyInto then writes a temporary file, flushes it, renames it into
 * place and prunes old copies. Results end in recordCopy or recordProblem, which update state_ and
 * save it to the state file. mutex_ guards state_ and pending_ and is not held while a copy is
 * being written. Failures in a job become a recorded problem that warnings reports, and do not
 * reach whoever queued it.
 */
#include "store/backup_mirror.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <asio/post.hpp>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "store/pos_error.h"
#include "store/unique_fd.h"
#include "store/vault_store.h"

namespace qasirola::store {
namespace {

using Json = nlohmann::json;

// In these patterns 0 stands for any digit and other characters for themselves.
constexpr std::string_view kDailyPattern = "backup-0000-00-00.qlpos";
constexpr std::string_view kExportPattern = "qasirola-backup-0000-00-00.qlpos";
// tempNameFor writes this marker and prune searches for it, so both must keep using the same one.
constexpr std::string_view kTempMarker = ".tmp-";

constexpr const char* FOLDER_INVALID = "مسار المجلد غير صالح.";
constexpr const char* FOLDER_NOT_ABSOLUTE = "اكتب المسار الكامل للمجلد، من جذر القرص.";
constexpr const char* FOLDER_MISSING = "المجلد غير موجود. وصّل الذاكرة أو القرص ثم أعد المحاولة.";
constexpr const char* FOLDER_NOT_A_FOLDER = "هذا المسار ليس مجلداً.";
constexpr const char* FOLDER_NOT_WRITABLE = "لا يمكن الكتابة في هذا المجلد.";
constexpr const char* FOLDER_INSIDE_DATA = "اختر مجلداً خارج مجلد بيانات البرنامج، ويُفضَّل على قرص آخر.";

// Checks the shape only, not the calendar: "backup-1234-56-78.qlpos" matches the daily pattern. A
// match has a fixed length and no slash, so it is a plain file name.
bool matches(std::string_view name, std::string_view pattern) {
  if (name.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '0' ? !(name[i] >= '0' && name[i] <= '9') : name[i] != pattern[i]) return false;
  }
  return true;
}

std::string describe(int errorNumber) { return std::system_category().message(errorNumber); }

// The reason a copy did not reach the place, as the screen words it.
std::string problemOf(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
    case ESTALE:
      return "missing";
    case ENOSPC:
    case EDQUOT:
      return "full";
    case EACCES:
    case EPERM:
    case EROFS:
      return "not_writable";
    default:
      return "failed";
  }
}

std::string problemMessage(const std::string& code) {
  if (code == "missing") return "المكان الثاني للنسخ غير موجود: وصّل الذاكرة (USB) أو القرص ثم اضغط «نسخ الآن».";
  if (code == "full") return "المكان الثاني للنسخ ممتلئ: لم تُكتب النسخة. أفرغ فيه مساحة ثم اضغط «نسخ الآن».";
  if (code == "not_writable") return "لا يمكن الكتابة في المكان الثاني للنسخ (للقراءة فقط أو بلا صلاحية).";
  return "تعذّر نسخ النسخة إلى المكان الثاني.";
}

// A copy step failed with `errorNumber`.
struct CopyFailure {
  int errorNumber;
  std::string detail;
};

[[noreturn]] void fail(std::string_view what, int errorNumber) {
  throw CopyFailure{errorNumber, std::string(what) + ": " + describe(errorNumber)};
}

// Process 4321 copying X first gets ".X.tmp-4321-0", then "-1" and so on, so two copies under way
// do not share a file. prune takes the name apart again to find the target and the process.
std::string tempNameFor(const std::string& name) {
  static std::atomic<unsigned> counter{0};
  return "." + name + std::string(kTempMarker) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Our names in the folder (and the temporary files a crash left behind), read through its handle.
std::vector<std::string> namesIn(int dirFd) {
  std::vector<std::string> names;
  // closedir also closes the descriptor it was given, so it gets a duplicate and the caller's
  // stays open. The two share a read position, so the handle should not have been listed before.
  const int copy = ::dup(dirFd);
  if (copy < 0) return names;
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    ::close(copy);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

// Keeps the newest COPIES_KEPT of each kind of ours and removes our leftover temporary files.
void prune(int dirFd) {
  // The kinds are counted separately, so many exports cannot push out the daily copies. Names that
  // fit neither kind nor our temporary form are left alone.
  std::vector<std::string> daily, exported;
  for (auto& name : namesIn(dirFd)) {
    if (BackupMirror::isDailyName(name)) {
      daily.push_back(std::move(name));
    } else if (BackupMirror::isExportName(name)) {
      exported.push_back(std::move(name));
    } else if (name.size() > 1 && name[0] == '.') {
      const auto marker = name.find(kTempMarker);
      // Cuts out what stands between the leading dot and the marker: ".X.tmp-4321-0" gives X,
      // which must itself be a backup name.
      const auto target = marker == std::string::npos ? std::string() : name.substr(1, marker - 1);
      // Only a temporary file of a copy that no longer runs: ours carry this program's id.
      if ((BackupMirror::isDailyName(target) || BackupMirror::isExportName(target)) &&
          name.find(std::string(kTempMarker) + std::to_string(::getpid()) + "-") == std::string::npos) {
        ::unlinkat(dirFd, name.c_str(), 0);
      }
    }
  }
  for (auto* kind : {&daily, &exported}) {
    // The date in the name is zero-padded and runs from year to day, so name order is date order
    // and the oldest come first.
    std::sort(kind->begin(), kind->end());
    // Also keeps the unsigned subtraction below from wrapping around when there are fewer files
    // than the number kept.
    if (kind->size() <= BackupMirror::COPIES_KEPT) continue;
    for (std::size_t i = 0; i < kind->size() - BackupMirror::COPIES_KEPT; ++i) {
      ::unlinkat(dirFd, (*kind)[i].c_str(), 0);
    }
  }
}

// Resolves symbolic links as far as the path exists, and falls back to tidying the text alone when
// that fails.
std::filesystem::path canonicalOrSelf(const std::filesystem::path& path) {
  std::error_code ec;
  auto canonical = std::filesystem::weakly_canonical(path, ec);
  return ec ? path.lexically_normal() : canonical;
}

// Compares whole components, so /shop/data2 is not inside /shop/data, while /shop/data/x is. A
// folder counts as inside itself.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the trailing separator of a folder path
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

}  // namespace

// Opening, writing and flushing copies go through these three calls, so a caller can supply
// others; the remaining file calls are made directly.
MirrorOps MirrorOps::system() {
  return MirrorOps{[](int dirFd, const char* name, int flags, mode_t mode) { return ::openat(dirFd, name, flags, mode); },
                   [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
                   [](int fd) { return ::fsync(fd); }};
}

bool BackupMirror::isDailyName(std::string_view name) { return matches(name, kDailyPattern); }
bool BackupMirror::isExportName(std::string_view name) { return matches(name, kExportPattern); }

// stateFile_ is built from the member dataFolder_, the parameter having been moved from by then,
// so dataFolder_ must stay declared before it.
BackupMirror::BackupMirror(std::filesystem::path dataFolder, std::function<std::string()> now, MirrorOps ops)
    : dataFolder_(std::move(dataFolder)),
      stateFile_(dataFolder_ / STATE_FILE),
      now_(std::move(now)),
      ops_(std::move(ops)) {
  load();
}

// Queued jobs use this object, so they have to finish before its members are destroyed.
BackupMirror::~BackupMirror() { thread_.join(); }

void BackupMirror::load() {
  std::ifstream in(stateFile_, std::ios::binary);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  // Parsing is told not to throw: a damaged file gives a value that is no object, and the mirror
  // starts with no folder chosen.
  const Json record = Json::parse(text.str(), nullptr, false);
  if (!record.is_object()) return;
  // A key that is absent or not text reads as unset.
  const auto text_ = [&](const char* key) -> std::optional<std::string> {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
  };
  state_.folder = text_("folder").value_or("");
  state_.lastCopyAt = text_("lastCopyAt");
  state_.lastCopyName = text_("lastCopyName");
  state_.problem = text_("problem");
  state_.problemAt = text_("problemAt");
  state_.problemDetail = text_("problemDetail").value_or("");
}

// Callers hold mutex_, since state_ is read throughout. The text goes to a temporary file that
// replaces the old one only after a complete write and flush, so a failure keeps the previous
// state file. Failures are not reported.
void BackupMirror::persist() {
  Json record = {{"folder", state_.folder}, {"problemDetail", state_.problemDetail}};
  if (state_.lastCopyAt) record["lastCopyAt"] = *state_.lastCopyAt;
  if (state_.lastCopyName) record["lastCopyName"] = *state_.lastCopyName;
  if (state_.problem) record["problem"] = *state_.problem;
  if (state_.problemAt) record["problemAt"] = *state_.problemAt;
  // Beside the shop's records and written the same way; losing it only loses the status line.
  const std::string text = record.dump(2) + '\n';
  auto temp = stateFile_;
  temp += ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  // close stands first so that it runs even when the write failed.
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), stateFile_.c_str()) != 0) ::unlink(temp.c_str());
}

// An empty path turns the mirror off and forgets its history. Any other must pass every check
// before the state is touched, so a refused folder leaves the former one in use. The checks run
// without the lock, so a slow disk does not hold up readers of the state.
void BackupMirror::setFolder(std::string_view folder) {
  std::string text(folder);
  if (text.empty()) {
    std::lock_guard lock(mutex_);
    state_ = MirrorState{};
    persist();
    return;
  }
  if (text.size() > MAX_FOLDER_BYTES ||
      std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
    throw PosError(FOLDER_INVALID);
  }
  // "/media/usb/../disk/" becomes "/media/disk/", and loses its last slash below. One spelling per
  // folder lets the later comparisons be made on text.
  const std::filesystem::path path = std::filesystem::path(text).lexically_normal();
  if (!path.is_absolute()) throw PosError(FOLDER_NOT_ABSOLUTE);
  std::string normal = path.string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();

  struct stat st {};
  if (::stat(normal.c_str(), &st) != 0) throw PosError(errno == ENOENT ? FOLDER_MISSING : FOLDER_NOT_WRITABLE);
  if (!S_ISDIR(st.st_mode)) throw PosError(FOLDER_NOT_A_FOLDER);
  // Compared with links resolved, so a link leading into the data folder is caught too. The path
  // that is stored stays the one the user gave, normalised.
  const auto canonicalData = canonicalOrSelf(dataFolder_);
  const auto canonicalFolder = canonicalOrSelf(normal);
  // Inside the data folder the copies would mix with the shop's own records (and share its disk).
  if (isInside(canonicalFolder, canonicalData)) {
    throw PosError(FOLDER_INSIDE_DATA);
  }
  // Writing is the only proof (a read-only stick, a share mounted for reading, rights).
  {
    UniqueFd dir(::open(normal.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) throw PosError(FOLDER_NOT_WRITABLE);
    // Named like a temporary copy, so that if the program stops before deleting it, prune in a
    // later run recognises it.
    const std::string probe = tempNameFor("backup-0000-00-00.qlpos");
    UniqueFd file(ops_.openAt(dir.get(), probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0) throw PosError(FOLDER_NOT_WRITABLE);
    ::unlinkat(dir.get(), probe.c_str(), 0);
  }

  std::lock_guard lock(mutex_);
  // Choosing the same folder again keeps its last copy and its problem; a different one starts
  // with an empty history.
  if (state_.folder == normal) return;
  state_ = MirrorState{};
  state_.folder = normal;
  persist();
}

MirrorState BackupMirror::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

bool BackupMirror::busy() const {
  std::lock_guard lock(mutex_);
  return pending_ > 0;
}

// A problem can come together with "never" or "stale", but those two exclude each other.
std::vector<MirrorWarning> BackupMirror::warnings() const {
  std::lock_guard lock(mutex_);
  std::vector<MirrorWarning> found;
  if (state_.folder.empty()) return found;
  if (state_.problem) found.push_back({*state_.problem, problemMessage(*state_.problem)});
  if (!state_.lastCopyAt) {
    // Held back while a job is pending, as the first copy may be on its way.
    if (pending_ == 0) found.push_back({"never", "لم تصل أي نسخة إلى المكان الثاني بعد."});
    return found;
  }
  const auto last = parseIso(*state_.lastCopyAt);
  const auto now = parseIso(now_());
  // A time that cannot be parsed gives no warning.
  if (last && now && *now - *last > STALE_AFTER) {
    found.push_back({"stale", "آخر نسخة في المكان الثاني أقدم من يومين."});
  }
  return found;
}

// Must not be called from a job: its own count is still in pending_, so the wait would not end.
void BackupMirror::waitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return pending_ == 0; });
}

// Does nothing when no folder is chosen. The folder is copied into the job, and recordCopy and
// recordProblem compare it with the current one when the job ends.
void BackupMirror::queue(std::function<void(const std::string& folder)> job) {
  std::string folder;
  {
    std::lock_guard lock(mutex_);
    if (state_.folder.empty()) return;
    folder = state_.folder;
    // Counted before posting, so busy and waitIdle see the job before it has started.
    ++pending_;
  }
  asio::post(thread_, [this, folder, job = std::move(job)] {
    // StorageError is caught ahead of the general case because its error number selects the
    // problem code; other exceptions pass 0.
    try {
      job(folder);
    } catch (const CopyFailure& failure) {
      recordProblem(folder, failure.errorNumber, failure.detail);
    } catch (const StorageError& error) {
      recordProblem(folder, error.errorNumber(), error.what());
    } catch (const std::exception& error) {
      recordProblem(folder, 0, error.what());
    }
    // Counted down only after the outcome is recorded, so whoever returns from waitIdle sees the
    // final state.
    std::lock_guard lock(mutex_);
    if (--pending_ == 0) idle_.notify_all();
  });
}

// With evenIfThere false, a copy already in the folder under that name is not written again; with
// true it is replaced. When the store has no daily backup, the job ends without recording
// anything.
void BackupMirror::copyNewestDaily(std::shared_ptr<const VaultStore> store, bool evenIfThere) {
  queue([this, store = std::move(store), evenIfThere](const std::string& folder) {
    auto names = store->list(VaultStore::BACKUP_PREFIX);
    std::erase_if(names, [](const std::string& n) { return !isDailyName(n); });
    if (names.empty()) return;
    // Takes the last name as the newest, which relies on the store listing names in ascending
    // order.
    const std::string& name = names.back();
    if (!evenIfThere) {
      UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (dir.get() < 0) fail("opening the folder", errno);
      struct stat st {};
      // Links are not followed, so only a regular file of that name counts as the copy.
      if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
        // Already there from an earlier start: nothing new reached the place. A place chosen with
        // the copy already in it counts from when the file was written.
        if (state().lastCopyAt) return;
        recordCopy(folder, name, toIso(std::chrono::system_clock::time_point(
                                     std::chrono::seconds(st.st_mtim.tv_sec) +
                                     std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                         std::chrono::nanoseconds(st.st_mtim.tv_nsec)))));
        return;
      }
    }
    // `record` has to live until copyInto returns, because the bytes passed on belong to it.
    const auto record = store->readMapped(name);
    if (!record) return;
    copyInto(folder, name, record->bytes().data(), record->bytes().size());
  });
}

void BackupMirror::copyExport(std::string name, std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
  // Thrown to the caller at once, before anything is queued. prune recognises exports by this
  // pattern alone, so a file with another name would never be cleared away.
  if (!isExportName(name)) throw std::invalid_argument("not an export name: " + name);
  // The shared pointer keeps the bytes alive until the job has run.
  queue([this, name = std::move(name), bytes = std::move(bytes)](const std::string& folder) {
    copyInto(folder, name, bytes->data(), bytes->size());
  });
}

// The steps go through one directory handle, so they act on the same folder even if its path comes
// to mean another. An existing copy of that name stays whole until the rename replaces it.
void BackupMirror::copyInto(const std::string& folder, const std::string& name, const std::uint8_t* data,
                            std::size_t size) {
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) fail("opening the folder", errno);
  const std::string temp = tempNameFor(name);
  UniqueFd fd(ops_.openAt(dir.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) fail("creating " + temp, errno);
  // Any failure before the rename leaves the older copy as it was and removes the partial file.
  const auto abandon = [&](std::string_view what, int err) {
    if (fd.get() >= 0) fd.closeNow();
    ::unlinkat(dir.get(), temp.c_str(), 0);
    fail(what, err);
  };
  std::size_t done = 0;
  while (done < size) {
    // At most 1 GiB is asked for per call. A call may write less than asked, and the loop carries
    // on from `done`.
    const ssize_t n = ops_.write(fd.get(), data + done, std::min<std::size_t>(size - done, std::size_t{1} << 30));
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon("writing " + name, errno);
    }
    // A write that makes no progress would loop for ever, so it is treated as a full disk.
    if (n == 0) abandon("writing " + name, ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  // A network share may only report a full disk or a lost connection here.
  if (ops_.fsync(fd.get()) != 0) abandon("flushing " + name, errno);
  // Closed before the rename, because an error can still surface here and must stop an incomplete
  // file from taking the final name.
  if (fd.closeNow() != 0) abandon("closing " + name, errno);
  if (::renameat(dir.get(), temp.c_str(), dir.get(), name.c_str()) != 0) abandon("renaming to " + name, errno);
  // Calls fail and not abandon: the temporary name is gone after the rename. The new file stays in
  // place, but the copy is reported as a problem.
  if (ops_.fsync(dir.get()) != 0) fail("flushing the folder", errno);
  recordCopy(folder, name);
  // Runs only after the new copy is flushed, so older ones are not given up for a copy that
  // failed.
  prune(dir.get());
}

void BackupMirror::recordCopy(const std::string& folder, const std::string& name, std::optional<std::string> at) {
  std::lock_guard lock(mutex_);
  // The place was changed meanwhile: this copy says nothing about the new one.
  if (state_.folder != folder) return;
  const std::string when = at ? *at : now_();
  // The time only moves forward: a copy dated earlier than the recorded one leaves time and name
  // alone, but still clears the problem below. Comparing as text needs all times in the same ISO
  // form.
  if (!state_.lastCopyAt || *state_.lastCopyAt < when) {
    state_.lastCopyAt = when;
    state_.lastCopyName = name;
  }
  state_.problem.reset();
  state_.problemAt.reset();
  state_.problemDetail.clear();
  persist();
}

// The last successful copy is left as it was, so warnings can still tell how old it is. As in
// recordCopy, a result for a folder no longer chosen is dropped.
void BackupMirror::recordProblem(const std::string& folder, int errorNumber, const std::string& detail) {
  std::lock_guard lock(mutex_);
  if (state_.folder != folder) return;
  state_.problem = problemOf(errorNumber);
  state_.problemAt = now_();
  state_.problemDetail = detail;
  persist();
}

}  // namespace qasirola::store
