#include "store/chunked_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace qasirola::store {
namespace {

constexpr const char* kVfsName = "qasirola-chunks";

// The images waiting to be opened by name: a name is registered only for the duration of the
// sqlite3_open_v2 call that opens it.
struct PendingImages {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<ChunkedImage>> byName;
};

PendingImages& pending() {
  static PendingImages images;
  return images;
}

struct ChunkFile {
  sqlite3_file base;
  std::shared_ptr<ChunkedImage>* image;  // owned; a plain pointer because SQLite allocates the struct
};

ChunkedImage& imageOf(sqlite3_file* file) { return **reinterpret_cast<ChunkFile*>(file)->image; }

int fileClose(sqlite3_file* file) {
  auto* f = reinterpret_cast<ChunkFile*>(file);
  delete f->image;
  f->image = nullptr;
  return SQLITE_OK;
}

int fileRead(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
  const std::size_t got = imageOf(file).read(
      std::span<std::uint8_t>(static_cast<std::uint8_t*>(out), static_cast<std::size_t>(amount)),
      static_cast<std::uint64_t>(offset));
  return got == static_cast<std::size_t>(amount) ? SQLITE_OK : SQLITE_IOERR_SHORT_READ;
}

int fileWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  try {
    imageOf(file).write(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data),
                                                      static_cast<std::size_t>(amount)),
                        static_cast<std::uint64_t>(offset));
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
  return SQLITE_OK;
}

int fileTruncate(sqlite3_file* file, sqlite3_int64 size) {
  try {
    imageOf(file).truncate(static_cast<std::uint64_t>(size));
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
  return SQLITE_OK;
}

int fileSync(sqlite3_file*, int) { return SQLITE_OK; }

int fileSize(sqlite3_file* file, sqlite3_int64* size) {
  *size = static_cast<sqlite3_int64>(imageOf(file).size());
  return SQLITE_OK;
}

// One connection per image: there is nobody to lock against.
int fileLock(sqlite3_file*, int) { return SQLITE_OK; }
int fileCheckReservedLock(sqlite3_file*, int* reserved) {
  *reserved = 0;
  return SQLITE_OK;
}
int fileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
int fileSectorSize(sqlite3_file*) { return 4096; }
// Nothing is claimed that would let SQLite write less of its journal.
int fileDeviceCharacteristics(sqlite3_file*) { return 0; }

const sqlite3_io_methods kFileMethods = {
    1,  // iVersion: no shared memory, no memory mapping
    fileClose,   fileRead,       fileWrite, fileTruncate,          fileSync,        fileSize,
    fileLock,    fileLock,       fileCheckReservedLock, fileControl, fileSectorSize, fileDeviceCharacteristics,
    nullptr,     nullptr,        nullptr,   nullptr,               nullptr,         nullptr,
};

sqlite3_vfs* defaultVfs() { return sqlite3_vfs_find(nullptr); }

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* f = reinterpret_cast<ChunkFile*>(file);
  f->base.pMethods = nullptr;
  std::shared_ptr<ChunkedImage> image;
  if (flags & SQLITE_OPEN_MAIN_DB) {
    auto& images = pending();
    std::lock_guard lock(images.mutex);
    const auto it = name ? images.byName.find(name) : images.byName.end();
    // A main database is only ever one of ours; never an empty one by mistake.
    if (it == images.byName.end()) return SQLITE_CANTOPEN;
    image = it->second;
  }
  try {
    // Any other file (a journal, a temporary table) starts empty and goes when it is closed.
    if (!image) image = std::make_shared<ChunkedImage>();
    f->image = new std::shared_ptr<ChunkedImage>(std::move(image));
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
  f->base.pMethods = &kFileMethods;
  if (outFlags) *outFlags = flags;
  return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char*, int) { return SQLITE_OK; }

int vfsAccess(sqlite3_vfs*, const char*, int, int* result) {
  // No journal survives its connection, so there is never a hot journal to roll back.
  *result = 0;
  return SQLITE_OK;
}

int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  sqlite3_snprintf(size, out, "%s", name);
  return SQLITE_OK;
}

int vfsRandomness(sqlite3_vfs*, int size, char* out) { return defaultVfs()->xRandomness(defaultVfs(), size, out); }
int vfsSleep(sqlite3_vfs*, int micro) { return defaultVfs()->xSleep(defaultVfs(), micro); }
int vfsCurrentTime(sqlite3_vfs*, double* now) { return defaultVfs()->xCurrentTime(defaultVfs(), now); }
int vfsGetLastError(sqlite3_vfs*, int, char*) { return 0; }
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
  return defaultVfs()->xCurrentTimeInt64(defaultVfs(), now);
}

sqlite3_vfs* registeredVfs() {
  static sqlite3_vfs vfs = [] {
    sqlite3_vfs v{};
    v.iVersion = 2;
    v.szOsFile = sizeof(ChunkFile);
    v.mxPathname = 512;
    v.zName = kVfsName;
    v.xOpen = vfsOpen;
    v.xDelete = vfsDelete;
    v.xAccess = vfsAccess;
    v.xFullPathname = vfsFullPathname;
    v.xRandomness = vfsRandomness;
    v.xSleep = vfsSleep;
    v.xCurrentTime = vfsCurrentTime;
    v.xGetLastError = vfsGetLastError;
    v.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    return v;
  }();
  static std::once_flag once;
  std::call_once(once, [] { sqlite3_vfs_register(&vfs, 0); });
  return &vfs;
}

}  // namespace

int openChunkedDatabase(std::shared_ptr<ChunkedImage> image, sqlite3** db, bool readOnlyCopy) {
  sqlite3_vfs* vfs = registeredVfs();
  static std::atomic<std::uint64_t> counter{0};
  const std::string name = "/shop-image-" + std::to_string(++counter);
  auto& images = pending();
  {
    std::lock_guard lock(images.mutex);
    images.byName.emplace(name, std::move(image));
  }
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | (readOnlyCopy ? SQLITE_OPEN_NOMUTEX : 0);
  const int rc = sqlite3_open_v2(name.c_str(), db, flags, vfs->zName);
  std::lock_guard lock(images.mutex);
  images.byName.erase(name);
  return rc;
}

}  // namespace qasirola::store
