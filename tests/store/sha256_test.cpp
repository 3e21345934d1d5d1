#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

#include "store/journal.h"
#include "store/sha256.h"
#include "store/text.h"

namespace qasirola::store {
namespace {

std::string opensslSha256Hex(const std::string& bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), md, &length, EVP_sha256(), nullptr), 1);
  return toHex(std::span<const std::uint8_t>(md, length));
}

TEST(JournalSha256, EqualsStandardSha256ExceptForLengthsOf55Mod64) {
  for (std::size_t n = 0; n <= 300; ++n) {
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>((i * 131 + n) & 0xFF));
    const std::string ours = sha256Hex(bytes);
    ASSERT_EQ(ours.size(), 64u);
    if (n % 64 == 55) {
      EXPECT_NE(ours, opensslSha256Hex(bytes)) << "length " << n;
    } else {
      EXPECT_EQ(ours, opensslSha256Hex(bytes)) << "length " << n;
    }
  }
}

// The journal hashes with OpenSSL wherever the layouts agree and with its own blocks at 55 mod 64;
// both computations must give the journal's value at every length they are used for.
TEST(JournalSha256, TheLibraryPathAndTheOwnPathAgreeExceptWhereThePaddingDeparts) {
  for (std::size_t n = 0; n <= 400; ++n) {
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>((i * 37 + n * 11) & 0xFF));
    const Sha256Digest own = journalPaddingSha256(bytes);
    EXPECT_EQ(journalPaddingDeparts(n), n % 64 == 55) << "length " << n;
    if (journalPaddingDeparts(n)) {
      EXPECT_NE(own, standardSha256(bytes)) << "length " << n;
    } else {
      EXPECT_EQ(own, standardSha256(bytes)) << "length " << n;
    }
    EXPECT_EQ(journalSha256(bytes), own) << "length " << n;
  }
}

// At 55 mod 64 the length goes into a block of its own; these values (from a separate
// implementation of the same padding) are what stored journals hold.
TEST(JournalSha256, PadsLengthsOf55Mod64IntoAnExtraBlock) {
  struct Case {
    std::size_t length;
    const char* hex;
  };
  const Case cases[] = {
      {55, "8dae2213be49843815e7ced67d8cbe7da18847dca23ed21b3ad0647012178096"},
      {119, "817558bec6b5b0d8ff6e3c87829f98e4d590c3a25d68a10e6e7ef6f8c9d31d41"},
      {183, "9fec2f4064a4567d7a16d9368971dd5f0cfb11a7d31df87d01d630feeccb859a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sha256Hex(std::string(c.length, 'a')), c.hex) << c.length;
    EXPECT_EQ(toHex(journalPaddingSha256(std::string(c.length, 'a'))), c.hex) << c.length;
  }
}

}  // namespace
}  // namespace qasirola::store
