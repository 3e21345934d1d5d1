#include "store/read_only_copy.h"

#include <sqlite3.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>

namespace qasirola::store {
namespace {

// The copy goes into fresh memory, whose first writes cost far more than the copying itself
// unless the kernel backs them with huge pages. Only advice: failures are ignored.
void adviseHugePages(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  if (size < 2 * kHuge) return;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace

// One copy of the live image, straight into the buffer the copy's database then owns.
std::unique_ptr<Database> readOnlyCopy(Database& db) {
  const ImageView image = db.borrowImage();
  auto* buffer = static_cast<std::uint8_t*>(sqlite3_malloc64(image.size));
  if (!buffer) throw std::bad_alloc();
  adviseHugePages(buffer, image.size);
  std::memcpy(buffer, image.data, image.size);
  auto copy = Database::adopt(buffer, image.size, image.size);
  copy->exec("PRAGMA query_only = ON;");
  return copy;
}

}  // namespace qasirola::store
