#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qasirola::store {

// The bytes of the shop's database file, held in fixed-size chunks instead of one allocation, so
// the image can grow as long as the shop keeps selling: no single allocation grows with it.
//
// Chunks are shared, never changed while shared: `freeze` hands out the chunks as they stand, and a
// later write to a chunk that is still held by a frozen copy writes into a fresh copy of that chunk
// (copy on write). A save can therefore seal a frozen image on another thread while the shop keeps
// writing, and only the chunks written meanwhile take extra memory.
//
// Threads: a ChunkedImage is used from one thread at a time; a FrozenImage may be read from any
// thread, also while the image it came from keeps changing.
struct FrozenImage {
  std::vector<std::shared_ptr<const std::uint8_t>> chunks;
  std::uint64_t size = 0;

  // Calls `fn` with each run of bytes in order; together they are the whole image.
  template <class Fn>
  void forEachSpan(Fn&& fn) const;
  // The whole image in one vector (for small images and tests).
  std::vector<std::uint8_t> toVector() const;
};

class ChunkedImage {
 public:
  // A multiple of every SQLite page size, so a page never straddles two chunks, and the size of a
  // huge page, which makes the first writes into a fresh chunk cheap.
  static constexpr std::size_t CHUNK_SIZE = std::size_t{2} << 20;

  ChunkedImage() = default;
  // An image sharing the chunks of a frozen one; writes to either leave the other as it is.
  explicit ChunkedImage(const FrozenImage& frozen);
  static ChunkedImage fromBytes(std::span<const std::uint8_t> bytes);

  std::uint64_t size() const { return size_; }
  // Copies up to `out.size()` bytes from `offset`; returns how many were inside the image (the rest
  // of `out` is zeroed).
  std::size_t read(std::span<std::uint8_t> out, std::uint64_t offset) const;
  // Writes at `offset`, growing the image when needed (a gap reads as zeros). std::bad_alloc when
  // memory runs out; the image is then unchanged up to the chunk that could not be made.
  void write(std::span<const std::uint8_t> bytes, std::uint64_t offset);
  void truncate(std::uint64_t size);
  // The chunks as they stand now: O(number of chunks), no bytes copied.
  FrozenImage freeze() const;
  std::vector<std::uint8_t> toVector() const { return freeze().toVector(); }

  // A chunk of `CHUNK_SIZE` zero bytes, backed by huge pages where the system allows it.
  static std::shared_ptr<std::uint8_t> allocateChunk();

 private:
  // The chunk at `index`, made private to this image (a copy when a frozen image still holds it).
  std::uint8_t* writableChunk(std::size_t index);

  std::vector<std::shared_ptr<std::uint8_t>> chunks_;
  std::uint64_t size_ = 0;
};

template <class Fn>
void FrozenImage::forEachSpan(Fn&& fn) const {
  std::uint64_t left = size;
  for (const auto& chunk : chunks) {
    if (left == 0) break;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, ChunkedImage::CHUNK_SIZE));
    fn(std::span<const std::uint8_t>(chunk.get(), n));
    left -= n;
  }
}

}  // namespace qasirola::store
