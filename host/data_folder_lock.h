#pragma once

#include <filesystem>
#include <optional>

namespace qasirola::host {

inline constexpr const char* LOCK_FILE_NAME = "qasirola-pos.lock";
inline constexpr const char* SHOP_ALREADY_OPEN = "المحل مفتوح في نافذة أخرى.";
inline constexpr const char* SHOP_ALREADY_OPEN_HINT =
    "لا يمكن فتح المحل نفسه مرتين في الوقت نفسه: كل نسخة تحفظ فوق الأخرى فتضيع المبيعات. استعمل النافذة المفتوحة.";

// One running copy per data folder: two copies would each keep their own database, and the last
// to save would silently erase what the other recorded. The copy that holds this lock on
// LOCK_FILE_NAME in the data folder owns the shop until it ends; the system releases the lock when
// the process ends, however it ends.
class DataFolderLock {
 public:
  // The lock, or nullopt when another copy holds it. Throws std::runtime_error when the lock file
  // cannot be opened.
  static std::optional<DataFolderLock> tryAcquire(const std::filesystem::path& dataFolder);

  ~DataFolderLock();
  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&&) = delete;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

 private:
  explicit DataFolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace qasirola::host
