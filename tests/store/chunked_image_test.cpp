#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "store/chunked_image.h"
#include "store/database.h"

namespace qasirola::store {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kChunk = ChunkedImage::CHUNK_SIZE;

Bytes pattern(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 13 + i / 251);
  return bytes;
}

Bytes readAt(const ChunkedImage& image, std::uint64_t offset, std::size_t size) {
  Bytes out(size, 0xee);
  image.read(out, offset);
  return out;
}

TEST(ChunkedImage, ReadsAndWritesAcrossChunkBoundaries) {
  ChunkedImage image;
  const Bytes first = pattern(kChunk + 100, 1);
  image.write(first, 0);
  const Bytes across = pattern(300, 2);
  image.write(across, kChunk - 150);
  EXPECT_EQ(image.size(), kChunk + 150);
  EXPECT_EQ(readAt(image, kChunk - 150, 300), across);
  EXPECT_EQ(readAt(image, 0, 10), Bytes(first.begin(), first.begin() + 10));

  // Past the end: what is inside is copied, the rest reads as zeros.
  Bytes tail(200, 0xee);
  EXPECT_EQ(image.read(tail, kChunk + 100), 50u);
  EXPECT_EQ(Bytes(tail.begin() + 50, tail.end()), Bytes(150, 0));

  // A write past the end leaves a gap of zeros, also over a chunk never written.
  image.write(Bytes{9}, 3 * kChunk + 5);
  EXPECT_EQ(image.size(), 3 * kChunk + 6);
  EXPECT_EQ(readAt(image, kChunk + 150, 2 * kChunk - 145), Bytes(2 * kChunk - 145, 0));
}

TEST(ChunkedImage, ATruncatedImageReadsZerosWhenItGrowsAgain) {
  ChunkedImage image;
  image.write(pattern(2 * kChunk, 3), 0);
  image.truncate(kChunk + 10);
  EXPECT_EQ(image.size(), kChunk + 10);
  image.truncate(2 * kChunk);
  EXPECT_EQ(readAt(image, kChunk + 10, 100), Bytes(100, 0));
}

// A save seals a frozen image on the worker while the shop keeps writing; neither may see the
// other's bytes.
TEST(ChunkedImage, AFrozenImageKeepsItsBytesWhileTheImageChanges) {
  ChunkedImage image;
  const Bytes original = pattern(3 * kChunk, 4);
  image.write(original, 0);
  const FrozenImage frozen = image.freeze();

  image.write(Bytes(10, 0x77), kChunk + 5);
  image.truncate(kChunk);
  EXPECT_EQ(frozen.toVector(), original);
  EXPECT_EQ(readAt(image, 0, kChunk), Bytes(original.begin(), original.begin() + kChunk));

  // Only the chunk written to was copied; the untouched one is still shared.
  const FrozenImage later = image.freeze();
  EXPECT_EQ(later.chunks[0].get(), frozen.chunks[0].get());

  // And an image made from a frozen one writes to its own copies too.
  ChunkedImage copy(frozen);
  copy.write(Bytes(4, 0x11), 0);
  EXPECT_EQ(frozen.toVector(), original);
  EXPECT_EQ(readAt(image, 0, 4), Bytes(original.begin(), original.begin() + 4));
}

TEST(ChunkedImage, AFrozenImageIsReadOnAnotherThreadWhileTheShopWrites) {
  ChunkedImage image;
  const Bytes original = pattern(4 * kChunk, 5);
  image.write(original, 0);
  FrozenImage frozen = image.freeze();
  Bytes seen;
  std::thread reader([&] {
    seen = frozen.toVector();
    frozen = {};
  });
  for (std::size_t i = 0; i < 4000; ++i) image.write(Bytes(64, static_cast<std::uint8_t>(i)), (i * 4099) % (4 * kChunk - 64));
  reader.join();
  EXPECT_EQ(seen, original);
}

// The database lives in such an image: it grows past the 2 GiB an in-memory database could hold in
// one allocation, and a frozen copy of it can be read while it goes on.
TEST(ChunkedImage, TheShopDatabaseGrowsPastTwoGibibytes) {
  auto db = Database::create();
  db->exec("CREATE TABLE filler (id INTEGER PRIMARY KEY, bytes BLOB)");
  for (int i = 0; i < 22; ++i) db->run("INSERT INTO filler (bytes) VALUES (zeroblob(100000000))");
  db->run("INSERT INTO filler (bytes) VALUES (x'0102')");
  EXPECT_GT(db->freeze().image.size, std::uint64_t{1} << 31);
  EXPECT_EQ(integerOrZero(db->value("SELECT count(*) FROM filler")), 23);

  auto copy = db->readOnlyCopy();
  db->run("DELETE FROM filler WHERE id = 23");
  EXPECT_EQ(integerOrZero(copy->value("SELECT length(bytes) FROM filler WHERE id = 23")), 2);
  EXPECT_EQ(db->value("SELECT bytes FROM filler WHERE id = 23"), nullptr);
  EXPECT_THROW(copy->run("DELETE FROM filler"), SqliteError) << "the copy is read-only";
}

}  // namespace
}  // namespace qasirola::store
