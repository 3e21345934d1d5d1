/*
 * Checks that sealing and opening a message in pieces gives the same bytes and tag as one
 * aesGcmEncrypt call, and that a changed tag is refused. The one-call result is the reference for
 * both directions.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "store/crypto.h"

namespace qasirola::store::crypto {
namespace {

// The vault seals and opens its image piece by piece; the pieces must make exactly the bytes of
// one call over the whole message, however the message is cut.
TEST(Crypto, GcmInPiecesMatchesGcmInOneCall) {
  std::array<std::uint8_t, KEY_SIZE> key{};
  std::array<std::uint8_t, IV_SIZE> iv{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i + 1);
  for (std::size_t i = 0; i < iv.size(); ++i) iv[i] = static_cast<std::uint8_t>(0xa0 + i);
  std::vector<std::uint8_t> plain(100'003);
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 7 + 3);

  std::vector<std::uint8_t> whole(plain.size() + TAG_SIZE);
  aesGcmEncrypt(key, iv, plain, whole.data());

  // The sizes surround the 16-byte AES block: 15 stops one short, and 4097 is 256 blocks plus one
  // byte, so cuts fall inside blocks. The message is 6250 blocks plus 3 bytes, so it also ends in
  // a partial block.
  for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{4097}, plain.size()}) {
    SCOPED_TRACE(pieceSize);
    std::vector<std::uint8_t> sealed(plain.size());
    GcmEncryption encryption(key, iv);
    for (std::size_t at = 0; at < plain.size(); at += pieceSize) {
      const std::size_t n = std::min(pieceSize, plain.size() - at);
      encryption.update(std::span<const std::uint8_t>(plain).subspan(at, n), sealed.data() + at);
    }
    const auto tag = encryption.finish();
    // The one-call form puts the tag straight after the ciphertext, so the piecewise tag is
    // appended before comparing.
    sealed.insert(sealed.end(), tag.begin(), tag.end());
    EXPECT_EQ(sealed, whole);

    std::vector<std::uint8_t> opened(plain.size());
    GcmDecryption decryption(key, iv);
    for (std::size_t at = 0; at < plain.size(); at += pieceSize) {
      const std::size_t n = std::min(pieceSize, plain.size() - at);
      ASSERT_TRUE(decryption.update(std::span<const std::uint8_t>(whole).subspan(at, n), opened.data() + at));
    }
    EXPECT_TRUE(decryption.finish(std::span<const std::uint8_t, TAG_SIZE>(whole.data() + plain.size(), TAG_SIZE)));
    EXPECT_EQ(opened, plain);
  }

  auto badTag = whole;
  // One flipped bit leaves the ciphertext intact: update still succeeds, and finish is what
  // reports the mismatch.
  badTag.back() ^= 1;
  std::vector<std::uint8_t> out(plain.size());
  GcmDecryption decryption(key, iv);
  ASSERT_TRUE(decryption.update(std::span<const std::uint8_t>(badTag).first(plain.size()), out.data()));
  EXPECT_FALSE(decryption.finish(std::span<const std::uint8_t, TAG_SIZE>(badTag.data() + plain.size(), TAG_SIZE)));
}

}  // namespace
}  // namespace qasirola::store::crypto
