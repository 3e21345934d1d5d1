/*
 * Hashes bytes with SHA-256 along two paths: OpenSSL, and a block-by-block computation whose
 * padding adds a block at certain lengths. journalSha256 chooses between them by message length
 * alone. The OpenSSL path shares one algorithm object across the process and keeps one context per
 * thread, so callers need no lock. The local path works on stack memory and runs compress once per
 * 64-byte block, in message order.
 */
#include "store/sha256.h"

#include <cstring>
#include <stdexcept>

#include <openssl/evp.h>

#include "store/text.h"

namespace qasirola::store {
namespace {

constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::uint32_t kInitialHash[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

// n must stay within 1 to 31, since n = 0 would shift a 32-bit value by 32, which is undefined.
// The calls here use 2 to 25.
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Assembling the word byte by byte makes it independent of the host's byte order and of alignment:
// 01 02 03 04 gives 0x01020304.
std::uint32_t loadBigEndian(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

// Mixes one block into `state`; `block` must have 64 readable bytes.
void compress(std::uint32_t state[8], const std::uint8_t* block) {
  std::uint32_t w[64];
  for (int t = 0; t < 16; ++t) w[t] = loadBigEndian(block + 4 * t);
  for (int t = 16; t < 64; ++t) {
    const std::uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
    const std::uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
    // The sums here and in the rounds rely on unsigned wrap-around modulo 2^32.
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (int t = 0; t < 64; ++t) {
    const std::uint32_t sum1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
    const std::uint32_t choose = (e & f) ^ (~e & g);
    const std::uint32_t t1 = h + sum1 + choose + kRoundConstants[t] + w[t];
    const std::uint32_t sum0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
    const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
    const std::uint32_t t2 = sum0 + majority;
    // The shift runs from h down to a so that each variable takes its neighbour's old value; t1
    // and t2 were computed beforehand for the same reason.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Adding to the state the block started from chains the blocks together, so they must be
  // processed in order.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

// Fetched once: the implicit fetch of EVP_sha256() on every call costs more than hashing a
// journal entry.
const EVP_MD* sha256Algorithm() {
  // The static is initialised once even when threads race here, and it is kept until the process
  // ends. A failed fetch stays null, so every later standardSha256 call throws.
  static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return md;
}

// One context per thread, reused: the shop thread appends entries while a worker verifies.
struct DigestContext {
  // A failed allocation leaves ctx null, which standardSha256 checks before use.
  DigestContext() : ctx(EVP_MD_CTX_new()) {}
  ~DigestContext() { EVP_MD_CTX_free(ctx); }
  // A copy would free the same context twice.
  DigestContext(const DigestContext&) = delete;
  DigestContext& operator=(const DigestContext&) = delete;
  EVP_MD_CTX* ctx;
};

}  // namespace

Sha256Digest standardSha256(std::string_view bytes) {
  thread_local DigestContext context;
  const EVP_MD* md = sha256Algorithm();
  Sha256Digest digest;
  unsigned int length = 0;
  // The null checks come first so that no EVP call sees a null pointer. Initialising on each call
  // also clears whatever an earlier call left in the reused context, even one that failed midway.
  if (!md || !context.ctx || EVP_DigestInit_ex2(context.ctx, md, nullptr) != 1 ||
      EVP_DigestUpdate(context.ctx, bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(context.ctx, digest.data(), &length) != 1 || length != digest.size()) {
    throw std::runtime_error("SHA-256 failed");
  }
  return digest;
}

Sha256Digest journalSha256(std::string_view bytes) {
  return journalPaddingDeparts(bytes.size()) ? journalPaddingSha256(bytes) : standardSha256(bytes);
}

Sha256Digest journalPaddingSha256(std::string_view bytes) {
  std::uint32_t state[8];
  std::memcpy(state, kInitialHash, sizeof state);

  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t n = bytes.size();
  const std::size_t fullBlocks = n / 64;
  for (std::size_t i = 0; i < fullBlocks; ++i) compress(state, data + 64 * i);

  // The tail: the bytes after the last full block, 0x80, zeros and the bit length, making the
  // padded message (floor((n + 9) / 64) + 1) * 64 bytes long in all. For n % 64 == 55 that is
  // two blocks where the standard needs one.
  const std::size_t paddedSize = ((n + 9) / 64 + 1) * 64;
  // With n = 54 the padded size is 64; with n = 55 it is (64 / 64 + 1) * 64 = 128. For n = 64 it
  // is 128 too, but one full block is already done, so the tail is 64.
  const std::size_t tailSize = paddedSize - fullBlocks * 64;  // 64 or 128
  const std::size_t rest = n - fullBlocks * 64;
  std::uint8_t tail[128] = {};
  // An empty view may have a null data pointer, which memcpy must not receive even for zero bytes.
  if (rest > 0) std::memcpy(tail, data + fullBlocks * 64, rest);
  tail[rest] = 0x80;
  const std::uint64_t bitLength = static_cast<std::uint64_t>(n) * 8;
  // The length goes in big-endian, lowest byte last: n = 55 is 440 bits, 0x01B8, so tail[127] is
  // 0xB8 and tail[126] is 0x01.
  for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<std::uint8_t>(bitLength >> (8 * i));
  for (std::size_t offset = 0; offset < tailSize; offset += 64) compress(state, tail + offset);

  Sha256Digest digest;
  for (int i = 0; i < 8; ++i) {
    digest[4 * i] = static_cast<std::uint8_t>(state[i] >> 24);
    digest[4 * i + 1] = static_cast<std::uint8_t>(state[i] >> 16);
    digest[4 * i + 2] = static_cast<std::uint8_t>(state[i] >> 8);
    digest[4 * i + 3] = static_cast<std::uint8_t>(state[i]);
  }
  return digest;
}

std::string journalSha256Hex(std::string_view bytes) {
  return toHex(journalSha256(bytes));
}

}  // namespace qasirola::store
