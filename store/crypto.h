#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Small wrappers over OpenSSL for the vault: secure random bytes, AES-256-GCM with the tag
// appended, PBKDF2-HMAC-SHA256 and strict base64.
namespace qasirola::store::crypto {

inline constexpr std::size_t KEY_SIZE = 32;
inline constexpr std::size_t IV_SIZE = 12;
inline constexpr std::size_t TAG_SIZE = 16;

// 32 key bytes that are wiped when they go out of scope.
struct SecretKey {
  std::array<std::uint8_t, KEY_SIZE> bytes{};
  SecretKey() = default;
  SecretKey(const SecretKey&) = default;
  SecretKey& operator=(const SecretKey&) = default;
  ~SecretKey();
};

// Fills `out` from the secure random source; std::runtime_error when it fails.
void randomBytes(std::span<std::uint8_t> out);
template <std::size_t N>
std::array<std::uint8_t, N> randomArray() {
  std::array<std::uint8_t, N> out;
  randomBytes(out);
  return out;
}

// Writes the ciphertext of `plain` followed by the 16-byte tag to `out`, which must hold
// plain.size() + TAG_SIZE bytes (it may not overlap `plain`). No additional authenticated data.
void aesGcmEncrypt(std::span<const std::uint8_t, KEY_SIZE> key, std::span<const std::uint8_t, IV_SIZE> iv,
                   std::span<const std::uint8_t> plain, std::uint8_t* out);
// Decrypts ciphertext-and-tag into `out` (sealed.size() - TAG_SIZE bytes). False when `sealed` is
// shorter than a tag or does not authenticate; `out` is wiped then.
[[nodiscard]] bool aesGcmDecrypt(std::span<const std::uint8_t, KEY_SIZE> key,
                                 std::span<const std::uint8_t, IV_SIZE> iv, std::span<const std::uint8_t> sealed,
                                 std::uint8_t* out);

// AES-256-GCM over a message handed over in pieces: the pieces' ciphertexts, one after the other,
// followed by `finish()`'s tag are exactly what aesGcmEncrypt writes for the whole message.
class GcmEncryption {
 public:
  GcmEncryption(std::span<const std::uint8_t, KEY_SIZE> key, std::span<const std::uint8_t, IV_SIZE> iv);
  ~GcmEncryption();
  GcmEncryption(const GcmEncryption&) = delete;
  GcmEncryption& operator=(const GcmEncryption&) = delete;
  // Writes plain.size() bytes of ciphertext to `out` (which may not overlap `plain`).
  void update(std::span<const std::uint8_t> plain, std::uint8_t* out);
  std::array<std::uint8_t, TAG_SIZE> finish();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

// The reverse. What `update` writes is not authentic until `finish` accepts the tag; on false the
// caller must throw it away.
class GcmDecryption {
 public:
  GcmDecryption(std::span<const std::uint8_t, KEY_SIZE> key, std::span<const std::uint8_t, IV_SIZE> iv);
  ~GcmDecryption();
  GcmDecryption(const GcmDecryption&) = delete;
  GcmDecryption& operator=(const GcmDecryption&) = delete;
  // Writes ciphertext.size() bytes of plaintext to `out`; false when the cipher fails.
  [[nodiscard]] bool update(std::span<const std::uint8_t> ciphertext, std::uint8_t* out);
  [[nodiscard]] bool finish(std::span<const std::uint8_t, TAG_SIZE> tag);

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

// PBKDF2-HMAC-SHA256 of the password bytes, 32 bytes long.
SecretKey pbkdf2Sha256(std::string_view password, std::span<const std::uint8_t> salt, unsigned iterations);

// Standard alphabet with '=' padding.
std::string base64Encode(std::span<const std::uint8_t> bytes);
// Nullopt for anything that is not padded standard base64 (no whitespace, no missing '=').
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

// Number of Unicode code points in UTF-8 text (each byte that does not continue a sequence).
std::size_t countCodePoints(std::string_view utf8);

// Wipes a buffer that held a secret.
void cleanse(void* data, std::size_t size) noexcept;

}  // namespace qasirola::store::crypto
