/*
 * Keeps vault containers and the device key as files in two owner-only folders, `files` and
 * `keys`. A write goes to a hidden temporary file, is flushed, and is then renamed over the
 * record, so a reader finds either the old record or the new one in full. Names from callers are
 * checked before they become paths. Records are replaced and not changed in place, and both the
 * mapped reads and the hard-link copies depend on that. Building a store also clears temporary
 * files left by interrupted writes.
 */
#include "store/vault_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <utility>

#include "store/unique_fd.h"

namespace qasirola::store {
namespace {

constexpr std::string_view kRecordSuffix = ".qlpos";
// Lives in the `keys` folder, apart from the records, and is not a name isRecordName has to
// accept.
constexpr std::string_view kDeviceKeyRecord = "device";
// Temporary files are hidden (leading dot) and carry this marker, so neither `list` nor a record
// name can ever match them.
constexpr std::string_view kTempMarker = ".tmp-";
// Leaves room for what tempNameFor adds (a dot, the marker, the process id and a counter) within
// the 255 bytes that common file systems allow for a name.
constexpr std::size_t kMaxNameLength = 200;
// write(2) moves at most about 2 GiB per call; larger records go in several calls anyway.
constexpr std::size_t kMaxWriteChunk = std::size_t{1} << 30;

std::string describe(int errorNumber) { return std::system_category().message(errorNumber); }

[[noreturn]] void failWith(std::string_view what, std::string_view name, int errorNumber) {
  throw StorageError(std::string(what) + " " + std::string(name) + ": " + describe(errorNumber), errorNumber);
}

// mkdir makes just the last path component, so the parent folder must exist already; the
// constructor creates it first.
void makePrivateFolder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0700) == 0) return;
  const int err = errno;
  if (err != EEXIST) failWith("creating", folder.string(), err);
  // Only the owner may look at the records, whatever made the folder before.
  ::chmod(folder.c_str(), 0700);
}

bool isTempName(std::string_view name) {
  return name.size() > 1 && name[0] == '.' && name.find(kTempMarker) != std::string_view::npos;
}

// Passes on every entry, "." and ".." included, so the callback has to filter. The view points
// into readdir's buffer and is valid during the callback alone; callers copy the names they keep.
template <class Fn>
void forEachEntry(const std::filesystem::path& folder, Fn&& fn) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) failWith("listing", folder.string(), errno);
  while (const dirent* entry = ::readdir(dir)) fn(std::string_view(entry->d_name));
  ::closedir(dir);
}

// Collects the names first and unlinks afterwards, because POSIX leaves open how readdir treats
// entries removed during a scan. A temporary file of a write still running in this folder would be
// removed too, so a store is to be built before writing starts.
void removeLeftoverTempFiles(const std::filesystem::path& folder) {
  std::vector<std::string> leftovers;
  forEachEntry(folder, [&](std::string_view name) {
    if (isTempName(name)) leftovers.emplace_back(name);
  });
  for (const auto& name : leftovers) ::unlink((folder / name).c_str());
}

// For "device" in process 4242 the first name is ".device.tmp-4242-0" and the next one ends in
// "-1". The process id separates processes and the atomic counter separates threads.
std::string tempNameFor(std::string_view name) {
  static std::atomic<unsigned> counter{0};
  std::string temp = ".";
  temp.append(name).append(kTempMarker);
  temp.append(std::to_string(::getpid())).append("-").append(std::to_string(counter.fetch_add(1)));
  return temp;
}

// A missing file gives nullopt and an empty file an empty vector; other failures throw
// StorageError.
std::optional<std::vector<std::uint8_t>> readWhole(const std::filesystem::path& path, std::string_view name) {
  const int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (raw < 0) {
    if (errno == ENOENT) return std::nullopt;
    failWith("reading", name, errno);
  }
  UniqueFd fd(raw);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) failWith("reading", name, errno);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      failWith("reading", name, errno);
    }
    // The file became shorter after fstat; the vector is cut to what was really read.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace

// The real system calls. Replacements passed to the constructor must keep the same contract: a
// negative result with errno set on failure, and for write possibly a smaller count than asked
// for.
WriteOps WriteOps::system() {
  return WriteOps{[](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
                  [](int fd) { return ::fsync(fd); }};
}

MappedRecord::~MappedRecord() {
  if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

// Lets the pages that lie wholly within the first `n` bytes go. With 4096-byte pages, n = 10000
// gives 8192, so two pages are dropped and the partly read third stays; a later call with 12000
// also gives 8192 and does nothing. Touching a dropped page is still valid, since it is loaded
// from the file again.
void MappedRecord::release(std::size_t n) noexcept {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t whole = std::min(n, size_) / page * page;
  if (whole <= released_) return;
  ::madvise(const_cast<std::uint8_t*>(data_) + released_, whole - released_, MADV_DONTNEED);
  released_ = whole;
}

// The source is left empty, so the mapping is unmapped once, by its new owner.
MappedRecord::MappedRecord(MappedRecord&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      released_(std::exchange(other.released_, 0)) {}

MappedRecord& MappedRecord::operator=(MappedRecord&& other) noexcept {
  if (this != &other) {
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    released_ = std::exchange(other.released_, 0);
  }
  return *this;
}

// The order matters: the data folder must exist before its two subfolders can be made, and both
// must exist before they are searched for leftovers.
VaultStore::VaultStore(std::filesystem::path dataFolder, WriteOps ops)
    : files_(dataFolder / "files"), keys_(dataFolder / "keys"), ops_(std::move(ops)) {
  std::error_code ec;
  std::filesystem::create_directories(dataFolder, ec);
  if (ec) failWith("creating", dataFolder.string(), ec.value());
  makePrivateFolder(files_);
  makePrivateFolder(keys_);
  removeLeftoverTempFiles(files_);
  removeLeftoverTempFiles(keys_);
}

// Accepts the main record, or the backup prefix and the record suffix around a non-empty middle of
// ASCII letters, digits, dots, underscores and hyphens. A slash is outside that set and ".." is
// refused, so an accepted backup name cannot lead out of the `files` folder.
bool VaultStore::isRecordName(std::string_view name) {
  if (name == MAIN_RECORD) return true;
  if (name.size() > kMaxNameLength || !name.starts_with(BACKUP_PREFIX) || !name.ends_with(kRecordSuffix)) {
    return false;
  }
  const auto middle = name.substr(BACKUP_PREFIX.size(), name.size() - BACKUP_PREFIX.size() - kRecordSuffix.size());
  if (middle.empty() || name.find("..") != std::string_view::npos) return false;
  return std::all_of(middle.begin(), middle.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

// The name check for every public method that takes a record name; a bad name throws
// std::invalid_argument before the file system is touched.
std::filesystem::path VaultStore::recordPath(std::string_view name) const {
  if (!isRecordName(name)) throw std::invalid_argument("not a record name: " + std::string(name));
  return files_ / std::string(name);
}

std::optional<std::vector<std::uint8_t>> VaultStore::read(std::string_view name) const {
  return readWhole(recordPath(name), name);
}

// Gives a read-only view of the record instead of a copy. The descriptor closes on return, but the
// mapping stays valid without it, and a later write renames a new file into place, so the view
// keeps showing the old content.
std::optional<MappedRecord> VaultStore::readMapped(std::string_view name) const {
  const auto path = recordPath(name);
  const int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (raw < 0) {
    if (errno == ENOENT) return std::nullopt;
    failWith("reading", name, errno);
  }
  UniqueFd fd(raw);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) failWith("reading", name, errno);
  const auto size = static_cast<std::size_t>(st.st_size);
  // mmap refuses a length of zero, so an empty record becomes an empty MappedRecord, distinct from
  // the nullopt of a missing one.
  if (size == 0) return MappedRecord{};
  // Read ahead in the page cache, but mapped only as it is read: a large shop is not counted twice
  // while it opens (see MappedRecord::release).
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
  if (data == MAP_FAILED) failWith("reading", name, errno);
  ::madvise(data, size, MADV_SEQUENTIAL);
  ::madvise(data, size, MADV_WILLNEED);
  return MappedRecord(static_cast<const std::uint8_t*>(data), size);
}

// Any stat failure counts as not there, not just a missing file.
bool VaultStore::contains(std::string_view name) const {
  struct stat st {};
  return ::stat(recordPath(name).c_str(), &st) == 0;
}

void VaultStore::write(std::string_view name, std::span<const std::uint8_t> bytes) const {
  // Called for its check alone; writeAtomically builds the path itself.
  recordPath(name);
  writeAtomically(files_, name, bytes);
}

void VaultStore::writeStreamed(std::string_view name, const std::function<void(const RecordWriter&)>& produce) const {
  recordPath(name);
  writeAtomically(files_, name, produce);
}

void VaultStore::copy(std::string_view from, std::string_view to) const {
  const auto source = recordPath(from);
  const auto target = recordPath(to);
  // link cannot replace an existing file, so the link is made under a temporary name and then
  // renamed over the target. Both records then share one file on disk, which is sound because a
  // later write replaces a name and leaves the shared content alone.
  const auto temp = files_ / tempNameFor(to);
  if (::link(source.c_str(), temp.c_str()) == 0) {
    if (::rename(temp.c_str(), target.c_str()) != 0) {
      // Saved before unlink, which may overwrite errno.
      const int err = errno;
      ::unlink(temp.c_str());
      failWith("copying to", to, err);
    }
    // The rename is an entry in the folder, so it is the folder that must be flushed for the copy
    // to survive a crash.
    UniqueFd folder(::open(files_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0 || ops_.fsync(folder.get()) != 0) failWith("flushing the folder of", to, errno);
    return;
  }
  // The source itself is missing, so copying its bytes could not work either.
  if (errno == ENOENT) failWith("copying", from, ENOENT);
  // A file system without hard links: copy the bytes.
  const auto bytes = readWhole(source, from);
  if (!bytes) failWith("copying", from, ENOENT);
  writeAtomically(files_, to, *bytes);
}

// The name check drops temporary files, "." and ".."; sorting makes the order independent of how
// the file system lists entries.
std::vector<std::string> VaultStore::list(std::string_view prefix) const {
  std::vector<std::string> names;
  forEachEntry(files_, [&](std::string_view name) {
    if (name.starts_with(prefix) && isRecordName(name)) names.emplace_back(name);
  });
  std::sort(names.begin(), names.end());
  return names;
}

void VaultStore::remove(std::string_view name) const {
  // Removing a record that is not there counts as success.
  if (::unlink(recordPath(name).c_str()) != 0 && errno != ENOENT) failWith("removing", name, errno);
}

std::optional<DeviceKey> VaultStore::load() const {
  auto bytes = readWhole(keys_ / std::string(kDeviceKeyRecord), kDeviceKeyRecord);
  if (!bytes) return std::nullopt;
  // Wipes the raw key bytes on every way out, also when fromBytes throws because the record is not
  // 32 bytes long. Declared after `bytes`, it is destroyed first, while the vector is still alive.
  struct Wipe {
    std::vector<std::uint8_t>& b;
    ~Wipe() { OPENSSL_cleanse(b.data(), b.size()); }
  } wipe{*bytes};
  return DeviceKey::fromBytes(*bytes);
}

void VaultStore::save(const DeviceKey& key) const { writeAtomically(keys_, kDeviceKeyRecord, key.bytes); }

void VaultStore::writeAtomically(const std::filesystem::path& folder, std::string_view name,
                                 std::span<const std::uint8_t> bytes) const {
  writeAtomically(folder, name, [bytes](const RecordWriter& writeBytes) { writeBytes(bytes); });
}

// Runs `produce` against a temporary file, then flushes, closes, renames and flushes the folder,
// in that order. If the rename came before the file's flush, a crash could leave the record's name
// on incomplete data.
void VaultStore::writeAtomically(const std::filesystem::path& folder, std::string_view name,
                                 const std::function<void(const RecordWriter&)>& produce) const {
  std::filesystem::path temp;
  int raw = -1;
  while (raw < 0) {
    temp = folder / tempNameFor(name);
    // O_EXCL refuses a file that already exists; the loop then tries again with the next counter
    // value. Mode 0600 keeps the content to the owner from the start.
    raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (raw < 0 && errno != EEXIST) failWith("writing", name, errno);
  }
  UniqueFd fd(raw);
  // Any failure before the rename leaves the old record as it was and removes the partial file.
  const auto discard = [&] {
    // closeNow sets the descriptor to -1 even when close fails, so a failure reported by closeNow
    // further down does not lead to a second close here.
    if (fd.get() >= 0) fd.closeNow();
    ::unlink(temp.c_str());
  };
  // Takes the error number by value because close and unlink in discard may change errno.
  const auto abandon = [&](int err) {
    discard();
    failWith("writing", name, err);
  };
  const RecordWriter writeBytes = [&](std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      // write may also take less than it was offered, so the loop goes on from `done`. A 2.5 GiB
      // piece needs at least three calls: 1, 1 and 0.5 GiB.
      const std::size_t chunk = std::min(bytes.size() - done, kMaxWriteChunk);
      const ssize_t n = ops_.write(fd.get(), bytes.data() + done, chunk);
      if (n < 0) {
        if (errno == EINTR) continue;
        abandon(errno);
      }
      // No progress on a non-empty request is treated as a full disk; otherwise the loop could
      // spin forever.
      if (n == 0) abandon(ENOSPC);
      done += static_cast<std::size_t>(n);
    }
  };
  try {
    produce(writeBytes);
  } catch (const StorageError&) {
    throw;  // abandoned already
  } catch (...) {
    // An exception of the producer's own, such as a VaultError, reaches the caller unchanged once
    // the partial file is gone.
    discard();
    throw;
  }
  // A failed fsync may already have dropped the dirty pages, so retrying it proves nothing: the
  // attempt fails and the next save writes the whole record again.
  if (ops_.fsync(fd.get()) != 0) abandon(errno);
  // Some file systems report a late write error at close, so this must succeed before the old
  // record is replaced.
  if (fd.closeNow() != 0) abandon(errno);
  if (::rename(temp.c_str(), (folder / std::string(name)).c_str()) != 0) abandon(errno);

  // From here on the new record is already in place. A failure below still throws, because the
  // rename may not survive a crash, but there is no temporary file left to discard.
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) failWith("flushing the folder of", name, errno);
  if (ops_.fsync(dir.get()) != 0) failWith("flushing the folder of", name, errno);
}

}  // namespace qasirola::store
