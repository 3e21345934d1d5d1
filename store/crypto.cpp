/*
 * Encrypts, authenticates, derives keys and converts base64 on top of OpenSSL. The one-shot
 * aesGcmEncrypt and aesGcmDecrypt run on the streaming classes, so both forms agree byte for byte:
 * a constructor sets key and IV, update takes the pieces in order, and finish comes last to make
 * or check the tag. Failed encryption, key derivation or random bytes throw through cryptoFailure,
 * while data that does not decrypt is reported as false. The caller must supply a fresh IV for
 * each message under the same key, because GCM depends on it.
 */
#include "store/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>

namespace qasirola::store::crypto {
namespace {

// EVP_EncryptUpdate takes an int length.
constexpr std::size_t kChunk = std::size_t{1} << 30;

// Fetched once: implicit fetching on every initialisation is slow in OpenSSL 3.
const EVP_CIPHER* aes256Gcm() {
  // A throw leaves the static unset, so the next call tries again. On success the cipher is kept
  // for the life of the process and shared by both classes.
  static EVP_CIPHER* cipher = [] {
    EVP_CIPHER* c = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    if (!c) throw std::runtime_error("AES-256-GCM is not available");
    return c;
  }();
  return cipher;
}

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

CipherCtx newContext() {
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw std::bad_alloc();
  return ctx;
}

[[noreturn]] void cryptoFailure(const char* what) { throw std::runtime_error(std::string("crypto: ") + what); }

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

SecretKey::~SecretKey() { cleanse(bytes.data(), bytes.size()); }

void cleanse(void* data, std::size_t size) noexcept {
  // OPENSSL_cleanse is used because a plain memset on memory that is about to go away may be
  // optimised out.
  if (data && size) OPENSSL_cleanse(data, size);
}

void randomBytes(std::span<std::uint8_t> out) {
  // RAND_bytes takes an int; every use here asks for a few bytes.
  if (out.size() > INT_MAX || RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) {
    cryptoFailure("the secure random source failed");
  }
}

// Defined here so that the header needs no OpenSSL types. The destructor is defaulted below for
// the same reason: unique_ptr has to see the complete type.
struct GcmEncryption::Context {
  CipherCtx ctx;
};

GcmEncryption::GcmEncryption(std::span<const std::uint8_t, KEY_SIZE> key, std::span<const std::uint8_t, IV_SIZE> iv)
    : context_(std::make_unique<Context>(Context{newContext()})) {
  if (EVP_EncryptInit_ex2(context_->ctx.get(), aes256Gcm(), key.data(), iv.data(), nullptr) != 1) {
    cryptoFailure("encryption could not start");
  }
}

GcmEncryption::~GcmEncryption() = default;

void GcmEncryption::update(std::span<const std::uint8_t> plain, std::uint8_t* out) {
  std::size_t done = 0;
  while (done < plain.size()) {
    const std::size_t n = std::min(kChunk, plain.size() - done);
    int written = 0;
    // GCM works as a stream: a call gives back as many bytes as it took, so `done` is the offset
    // into both buffers, and a different count is treated as a failure.
    if (EVP_EncryptUpdate(context_->ctx.get(), out + done, &written, plain.data() + done, static_cast<int>(n)) != 1 ||
        static_cast<std::size_t>(written) != n) {
      cryptoFailure("encryption failed");
    }
    done += n;
  }
}

std::array<std::uint8_t, TAG_SIZE> GcmEncryption::finish() {
  std::array<std::uint8_t, TAG_SIZE> tag{};
  int tail = 0;
  // GCM has no padding, so the final call must yield no bytes; `tag` merely serves as its output
  // buffer. The tag can be read only after this call.
  if (EVP_EncryptFinal_ex(context_->ctx.get(), tag.data(), &tail) != 1 || tail != 0) {
    cryptoFailure("encryption failed");
  }
  if (EVP_CIPHER_CTX_ctrl(context_->ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(TAG_SIZE), tag.data()) != 1) {
    cryptoFailure("the authentication tag could not be read");
  }
  return tag;
}

struct GcmDecryption::Context {
  CipherCtx ctx;
};

GcmDecryption::GcmDecryption(std::span<const std::uint8_t, KEY_SIZE> key, std::span<const std::uint8_t, IV_SIZE> iv)
    : context_(std::make_unique<Context>(Context{newContext()})) {
  if (EVP_DecryptInit_ex2(context_->ctx.get(), aes256Gcm(), key.data(), iv.data(), nullptr) != 1) {
    cryptoFailure("decryption could not start");
  }
}

GcmDecryption::~GcmDecryption() = default;

bool GcmDecryption::update(std::span<const std::uint8_t> ciphertext, std::uint8_t* out) {
  std::size_t done = 0;
  while (done < ciphertext.size()) {
    const std::size_t n = std::min(kChunk, ciphertext.size() - done);
    int written = 0;
    // This reports false where encryption throws, so aesGcmDecrypt gets the chance to wipe what
    // was already written.
    if (EVP_DecryptUpdate(context_->ctx.get(), out + done, &written, ciphertext.data() + done,
                          static_cast<int>(n)) != 1 ||
        static_cast<std::size_t>(written) != n) {
      return false;
    }
    done += n;
  }
  return true;
}

bool GcmDecryption::finish(std::span<const std::uint8_t, TAG_SIZE> tag) {
  // The tag must be set before the final call.
  std::array<std::uint8_t, TAG_SIZE> copy;
  std::copy(tag.begin(), tag.end(), copy.begin());
  std::array<std::uint8_t, TAG_SIZE> tail{};
  int tailSize = 0;
  return EVP_CIPHER_CTX_ctrl(context_->ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(TAG_SIZE), copy.data()) == 1 &&
         EVP_DecryptFinal_ex(context_->ctx.get(), tail.data(), &tailSize) == 1;
}

void aesGcmEncrypt(std::span<const std::uint8_t, KEY_SIZE> key, std::span<const std::uint8_t, IV_SIZE> iv,
                   std::span<const std::uint8_t> plain, std::uint8_t* out) {
  GcmEncryption encryption(key, iv);
  encryption.update(plain, out);
  const auto tag = encryption.finish();
  std::copy(tag.begin(), tag.end(), out + plain.size());
}

bool aesGcmDecrypt(std::span<const std::uint8_t, KEY_SIZE> key, std::span<const std::uint8_t, IV_SIZE> iv,
                   std::span<const std::uint8_t> sealed, std::uint8_t* out) {
  // An input of exactly 16 bytes can be a valid empty message: nothing is decrypted and only the
  // tag is checked.
  if (sealed.size() < TAG_SIZE) return false;
  const std::size_t plainSize = sealed.size() - TAG_SIZE;
  GcmDecryption decryption(key, iv);
  // finish runs only when update succeeded. On either failure the whole plaintext area is wiped,
  // because update writes before the tag is checked.
  const bool ok = decryption.update(sealed.first(plainSize), out) &&
                  decryption.finish(std::span<const std::uint8_t, TAG_SIZE>(sealed.data() + plainSize, TAG_SIZE));
  if (!ok) cleanse(out, plainSize);
  return ok;
}

SecretKey pbkdf2Sha256(std::string_view password, std::span<const std::uint8_t> salt, unsigned iterations) {
  SecretKey key;
  // The limits stand before the casts to int in the same condition, so OpenSSL never gets a
  // wrapped length. On a throw, `key` is wiped by its destructor.
  if (iterations == 0 || iterations > INT_MAX || password.size() > INT_MAX || salt.size() > INT_MAX ||
      PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                        static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                        static_cast<int>(key.bytes.size()), key.bytes.data()) != 1) {
    cryptoFailure("key derivation failed");
  }
  return key;
}

std::string base64Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One byte left over, 0x4D, gives n = 0x4D0000; its first two six-bit groups are 19 and 16, so
    // the text is TQ==. Two bytes left over fill three characters and one '='.
    const std::uint32_t n = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  // A text that is not empty has at least four characters here, so looking at the last but one
  // stays in range.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const std::size_t pad = last ? padding : 0;
    std::uint32_t n = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      // Only the padding counted above reads as zero bits; an '=' anywhere else gives -1 and
      // fails. TQ== yields n = 0x4D0000 and, with pad 2, the single byte 0x4D.
      const int v = j >= 4 - pad ? 0 : base64Value(text[i + j]);
      if (v < 0) return std::nullopt;
      n = (n << 6) | static_cast<std::uint32_t>(v);
    }
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(n));
  }
  return out;
}

std::size_t countCodePoints(std::string_view utf8) {
  // Continuation bytes have the form 10xxxxxx: é is C3 A9, and only C3 is counted.
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace qasirola::store::crypto
