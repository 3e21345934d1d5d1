/*
 * Holds an exclusive flock through an open descriptor: the object that owns the descriptor owns
 * the lock, and closing it in the destructor releases it.
 */
#include "host/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace qasirola::host {

std::optional<DataFolderLock> DataFolderLock::tryAcquire(const std::filesystem::path& dataFolder) {
  const auto file = dataFolder / LOCK_FILE_NAME;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw std::runtime_error("open " + file.string() + ": " + std::strerror(errno));
  int rc = 0;
  while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    // Kept before the close, which may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return std::nullopt;
    throw std::runtime_error("lock " + file.string() + ": " + std::strerror(err));
  }
  return DataFolderLock(fd);
}

// The source gives up the descriptor; otherwise its destructor would close it and release the lock
// early.
DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace qasirola::host
