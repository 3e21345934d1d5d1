#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "store/vault.h"

namespace qasirola::store {

// A file operation of the record store failed; the message names the record and the system's
// reason (for example "writing main.qlpos: No space left on device").
class StorageError : public std::runtime_error {
 public:
  StorageError(const std::string& message, int errorNumber)
      : std::runtime_error(message), errorNumber_(errorNumber) {}
  int errorNumber() const noexcept { return errorNumber_; }

 private:
  int errorNumber_;
};

// Takes the next bytes of a record being written.
using RecordWriter = ByteSink;

// The system calls of the write path, replaceable so that tests can make the disk fail.
struct WriteOps {
  std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
  std::function<int(int fd)> fsync;
  static WriteOps system();
};

// A record file mapped read-only, so a large vault can be decrypted without first copying it into
// fresh memory. Records are always replaced by rename, never rewritten in place, so the mapping
// keeps the bytes it was opened with.
class MappedRecord {
 public:
  MappedRecord() = default;
  MappedRecord(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  ~MappedRecord();
  MappedRecord(MappedRecord&& other) noexcept;
  MappedRecord& operator=(MappedRecord&& other) noexcept;
  MappedRecord(const MappedRecord&) = delete;
  MappedRecord& operator=(const MappedRecord&) = delete;

  std::span<const std::uint8_t> bytes() const noexcept { return {data_, size_}; }
  // Lets the memory of the first `n` bytes go once they have been read: they stay readable (read
  // again from the file when touched), but no longer count against the program while it opens a
  // large shop.
  void release(std::size_t n) noexcept;

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t released_ = 0;  // bytes from the start already let go
};

// The records of this program in its data folder: `files/` holds vault containers under their
// record names, `keys/` holds the device key. Every write goes to a temporary file in the same
// folder, is flushed to disk, renamed over the old record and the folder flushed, so a crash at any
// instant leaves the old or the new record, never a torn one.
//
// Record names are checked before any path is built from them ("main.qlpos" or "backup-*.qlpos"
// made of letters, digits, '.', '_' and '-'); anything else is refused with std::invalid_argument.
//
// Threads: calls may come from several threads at once (reads on the shop executor, writes on a
// worker); each call works on its own file descriptors.
class VaultStore {
 public:
  static constexpr std::string_view MAIN_RECORD = "main.qlpos";
  static constexpr std::string_view BACKUP_PREFIX = "backup-";

  // Opens (and creates when missing) the two folders under `dataFolder`, owner-only, and removes
  // temporary files a crash left behind.
  explicit VaultStore(std::filesystem::path dataFolder, WriteOps ops = WriteOps::system());

  // files
  std::optional<std::vector<std::uint8_t>> read(std::string_view name) const;
  std::optional<MappedRecord> readMapped(std::string_view name) const;
  bool contains(std::string_view name) const;
  void write(std::string_view name, std::span<const std::uint8_t> bytes) const;
  // Same, for a record made piece by piece: `produce` hands every piece, in order, to the writer it
  // is given. Whatever it throws abandons the write and keeps the old record.
  void writeStreamed(std::string_view name, const std::function<void(const RecordWriter&)>& produce) const;
  // Stores the current bytes of `from` under `to` (a hard link where the file system allows it:
  // records are only ever replaced whole, so the copy can share the old file).
  void copy(std::string_view from, std::string_view to) const;
  // Names beginning with `prefix`, ascending by byte.
  std::vector<std::string> list(std::string_view prefix) const;
  void remove(std::string_view name) const;

  // keys
  std::optional<DeviceKey> load() const;
  void save(const DeviceKey& key) const;

  static bool isRecordName(std::string_view name);
  const std::filesystem::path& filesFolder() const { return files_; }
  const std::filesystem::path& keysFolder() const { return keys_; }

 private:
  std::filesystem::path recordPath(std::string_view name) const;
  void writeAtomically(const std::filesystem::path& folder, std::string_view name,
                       std::span<const std::uint8_t> bytes) const;
  void writeAtomically(const std::filesystem::path& folder, std::string_view name,
                       const std::function<void(const RecordWriter&)>& produce) const;

  std::filesystem::path files_;
  std::filesystem::path keys_;
  WriteOps ops_;
};

}  // namespace qasirola::store
