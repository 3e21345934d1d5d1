#include "store/chunked_image.h"

#include <sys/mman.h>

#include <atomic>
#include <cstring>
#include <new>

namespace qasirola::store {
namespace {

constexpr std::size_t kChunk = ChunkedImage::CHUNK_SIZE;

void unmapChunk(std::uint8_t* data) { ::munmap(data, kChunk); }

std::size_t chunkCount(std::uint64_t size) { return static_cast<std::size_t>((size + kChunk - 1) / kChunk); }

}  // namespace

std::shared_ptr<std::uint8_t> ChunkedImage::allocateChunk() {
  // Twice the size, then the unaligned ends go back: the kernel backs only aligned 2 MiB ranges
  // with huge pages.
  void* raw = ::mmap(nullptr, 2 * kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto begin = reinterpret_cast<std::uintptr_t>(raw);
  const auto aligned = (begin + kChunk - 1) & ~(std::uintptr_t{kChunk} - 1);
  if (aligned > begin) ::munmap(raw, aligned - begin);
  const auto end = begin + 2 * kChunk;
  if (end > aligned + kChunk) ::munmap(reinterpret_cast<void*>(aligned + kChunk), end - aligned - kChunk);
  auto* data = reinterpret_cast<std::uint8_t*>(aligned);
#ifdef MADV_HUGEPAGE
  ::madvise(data, kChunk, MADV_HUGEPAGE);  // only advice
#endif
  try {
    return std::shared_ptr<std::uint8_t>(data, unmapChunk);
  } catch (...) {
    unmapChunk(data);
    throw;
  }
}

ChunkedImage::ChunkedImage(const FrozenImage& frozen) : size_(frozen.size) {
  chunks_.reserve(frozen.chunks.size());
  // The chunks stay read-only for both sides: each copies a chunk before writing to it while the
  // other still holds it.
  for (const auto& chunk : frozen.chunks) chunks_.push_back(std::const_pointer_cast<std::uint8_t>(chunk));
}

ChunkedImage ChunkedImage::fromBytes(std::span<const std::uint8_t> bytes) {
  ChunkedImage image;
  image.write(bytes, 0);
  return image;
}

std::size_t ChunkedImage::read(std::span<std::uint8_t> out, std::uint64_t offset) const {
  std::size_t done = 0;
  while (done < out.size() && offset + done < size_) {
    const std::uint64_t at = offset + done;
    const std::size_t within = static_cast<std::size_t>(at % kChunk);
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::uint64_t>({out.size() - done, kChunk - within, size_ - at}));
    std::memcpy(out.data() + done, chunks_[static_cast<std::size_t>(at / kChunk)].get() + within, n);
    done += n;
  }
  if (done < out.size()) std::memset(out.data() + done, 0, out.size() - done);
  return done;
}

std::uint8_t* ChunkedImage::writableChunk(std::size_t index) {
  auto& chunk = chunks_[index];
  if (chunk.use_count() > 1) {
    auto copy = allocateChunk();
    std::memcpy(copy.get(), chunk.get(), kChunk);
    chunk = std::move(copy);
  } else {
    // A frozen copy read this chunk on another thread before letting it go; its reads must be over
    // before this thread writes.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  return chunk.get();
}

void ChunkedImage::write(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  const std::uint64_t end = offset + bytes.size();
  while (chunks_.size() < chunkCount(end)) chunks_.push_back(allocateChunk());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::uint64_t at = offset + done;
    const std::size_t within = static_cast<std::size_t>(at % kChunk);
    const std::size_t n = std::min(bytes.size() - done, kChunk - within);
    std::memcpy(writableChunk(static_cast<std::size_t>(at / kChunk)) + within, bytes.data() + done, n);
    done += n;
  }
  if (end > size_) size_ = end;
}

void ChunkedImage::truncate(std::uint64_t size) {
  if (size >= size_) {
    size_ = size;
    while (chunks_.size() < chunkCount(size_)) chunks_.push_back(allocateChunk());
    return;
  }
  chunks_.resize(chunkCount(size));
  // Bytes past the end must read as zeros if the image grows again.
  const std::size_t within = static_cast<std::size_t>(size % kChunk);
  if (within != 0) std::memset(writableChunk(chunks_.size() - 1) + within, 0, kChunk - within);
  size_ = size;
}

FrozenImage ChunkedImage::freeze() const {
  FrozenImage frozen;
  frozen.size = size_;
  frozen.chunks.assign(chunks_.begin(), chunks_.end());
  return frozen;
}

std::vector<std::uint8_t> FrozenImage::toVector() const {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(size));
  forEachSpan([&out](std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); });
  return out;
}

}  // namespace qasirola::store
