/*
 * Seals a shop's data image into one encrypted container and opens such containers again. A
 * container is the magic, a four-byte big-endian header length, a JSON header, the AES-GCM
 * ciphertext of the image and its tag. A random data key encrypts the image; the header carries
 * that key twice, wrapped under the device key and under a key derived from the recovery password.
 * Opening reads the header, unwraps the data key by one of the two routes, builds the vault and
 * then decrypts the body through it. The data key stays fixed for the life of a vault, while the
 * header can change and is read and replaced under a mutex.
 */
#include "store/vault.h"


#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "store/clock.h"
#include "store/crypto.h"

namespace qasirola::store {

namespace msg = vault_messages;
using crypto::SecretKey;

// Defined here so that the header needs just a forward declaration and does not pull in the crypto
// types.
struct Vault::DataKey {
  SecretKey key;
};

namespace {

constexpr std::size_t kPrefixSize = 6 + 4;  // magic and header length
// GCM ciphertext is as long as its plaintext, so a wrapped key is the key's length plus the tag.
constexpr std::size_t kWrappedKeySize = crypto::KEY_SIZE + crypto::TAG_SIZE;
constexpr std::size_t kSaltSize = 16;

// The pieces a container is sealed and handed over in.
constexpr std::size_t kSealPiece = std::size_t{4} << 20;

[[noreturn]] void fail(const char* message, const char* code) { throw VaultError(message, code); }

// Counts code points, not bytes: eight Arabic letters take 16 bytes in UTF-8 and pass, while four
// of them take 8 bytes and are refused.
void requireRecoveryPasswordLength(std::string_view password) {
  if (crypto::countCodePoints(password) < MIN_RECOVERY_PASSWORD_CHARS) fail(msg::PASSWORD_TOO_SHORT, "password");
}

// A base64 text field of exactly `size` bytes, or nullopt.
std::optional<std::vector<std::uint8_t>> bytesField(const nlohmann::ordered_json& record, const char* name,
                                                    std::size_t size) {
  // A missing field, a non-string, bad base64 and a wrong length all give nullopt. The exact size
  // matters to the callers, which build fixed-size spans over the result without checking again.
  const auto it = record.find(name);
  if (it == record.end() || !it->is_string()) return std::nullopt;
  auto bytes = crypto::base64Decode(it->get_ref<const std::string&>());
  if (!bytes || bytes->size() != size) return std::nullopt;
  return bytes;
}

// The iteration count a container asks for, when it is a whole number we are willing to run.
std::optional<unsigned> iterationsField(const nlohmann::ordered_json& record) {
  // Brings each JSON number form to a double and applies one range check at the end. For example
  // 310000 and 310000.0 are accepted, while 0, -5, 1.5 and "310000" as a string give nullopt.
  const auto it = record.find("iterations");
  if (it == record.end()) return std::nullopt;
  double n = 0;
  if (it->is_number_unsigned()) {
    // The unsigned case is tested first because is_number_integer is true for unsigned values too.
    // Clamping to one above the maximum keeps a huge value out of range: 2^63 becomes 10000001 and
    // fails the check below.
    n = static_cast<double>(std::min<std::uint64_t>(it->get<std::uint64_t>(), MAX_RECOVERY_ITERATIONS + 1));
  } else if (it->is_number_integer()) {
    // Negative counts become 0, which the lower bound rejects.
    n = static_cast<double>(std::max<std::int64_t>(it->get<std::int64_t>(), 0));
  } else if (it->is_number_float()) {
    n = it->get<double>();  // 310000.0 is the same number to any JSON reader
    if (!std::isfinite(n) || n != std::floor(n)) return std::nullopt;
  } else {
    return std::nullopt;
  }
  // The range check must come before the cast, since converting an out-of-range double to unsigned
  // is undefined behaviour.
  if (n < 1 || n > static_cast<double>(MAX_RECOVERY_ITERATIONS)) return std::nullopt;
  return static_cast<unsigned>(n);
}

// Encrypts `key` under `wrappingKey` with a new random IV for each wrap and returns both parts as
// base64. unwrapKey reads the same two fields, so their names and sizes must stay in step.
nlohmann::ordered_json wrapKey(const std::array<std::uint8_t, crypto::KEY_SIZE>& wrappingKey, const SecretKey& key) {
  const auto iv = crypto::randomArray<crypto::IV_SIZE>();
  std::array<std::uint8_t, kWrappedKeySize> ct;
  crypto::aesGcmEncrypt(wrappingKey, iv, key.bytes, ct.data());
  nlohmann::ordered_json wrap = nlohmann::ordered_json::object();
  wrap["iv"] = crypto::base64Encode(iv);
  wrap["ct"] = crypto::base64Encode(ct);
  return wrap;
}

// The key inside a wrap record, or nullopt when the record is malformed or does not authenticate
// under `wrappingKey`.
std::optional<SecretKey> unwrapKey(const std::array<std::uint8_t, crypto::KEY_SIZE>& wrappingKey,
                                   const nlohmann::ordered_json& wrap) {
  if (!wrap.is_object()) return std::nullopt;
  const auto iv = bytesField(wrap, "iv", crypto::IV_SIZE);
  const auto ct = bytesField(wrap, "ct", kWrappedKeySize);
  if (!iv || !ct) return std::nullopt;
  SecretKey key;
  // The GCM tag decides whether the wrapping key was right; a wrong key shows up as a failed
  // decryption, not as a garbage key.
  if (!crypto::aesGcmDecrypt(wrappingKey, std::span<const std::uint8_t, crypto::IV_SIZE>(iv->data(), crypto::IV_SIZE),
                             *ct, key.bytes.data())) {
    return std::nullopt;
  }
  return key;
}

// Builds a self-contained block: the salt and iteration count are stored beside the wrapped key.
// unwrapRecovery uses the stored count, so containers written with another count within the
// accepted range still open if RECOVERY_ITERATIONS changes.
nlohmann::ordered_json makeRecovery(std::string_view password, const SecretKey& dataKey) {
  const auto salt = crypto::randomArray<kSaltSize>();
  const SecretKey recoveryKey = crypto::pbkdf2Sha256(password, salt, RECOVERY_ITERATIONS);
  auto recovery = wrapKey(recoveryKey.bytes, dataKey);
  recovery["salt"] = crypto::base64Encode(salt);
  recovery["iterations"] = RECOVERY_ITERATIONS;
  return recovery;
}

// Derives the wrapping key from the password and the block's own salt and count, then unwraps.
// Nullopt stands for a malformed block as well as for a password that does not fit.
std::optional<SecretKey> unwrapRecovery(std::string_view password, const nlohmann::ordered_json& recovery) {
  // Everything that can be checked without the password is checked before the costly derivation.
  if (!recovery.is_object()) return std::nullopt;
  const auto iterations = iterationsField(recovery);
  const auto salt = bytesField(recovery, "salt", kSaltSize);
  if (!iterations || !salt || !bytesField(recovery, "iv", crypto::IV_SIZE) ||
      !bytesField(recovery, "ct", kWrappedKeySize)) {
    return std::nullopt;
  }
  const SecretKey recoveryKey = crypto::pbkdf2Sha256(password, *salt, *iterations);
  return unwrapKey(recoveryKey.bytes, recovery);
}

// An explicit JSON null counts as missing, just like a field that is not there.
bool absent(const nlohmann::ordered_json& header, const char* field) {
  const auto it = header.find(field);
  return it == header.end() || it->is_null();
}

}  // namespace

// ---- DeviceKey --------------------------------------------------------------------------------

DeviceKey DeviceKey::generate() {
  DeviceKey key;
  crypto::randomBytes(key.bytes);
  return key;
}

DeviceKey DeviceKey::fromBytes(std::span<const std::uint8_t> stored) {
  if (stored.size() != SIZE) throw std::invalid_argument("a device key is 32 bytes");
  DeviceKey key;
  std::copy(stored.begin(), stored.end(), key.bytes.begin());
  return key;
}

DeviceKey::~DeviceKey() { crypto::cleanse(bytes.data(), bytes.size()); }

// ---- Reading a container ----------------------------------------------------------------------

VaultContainer readVaultContainer(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kPrefixSize || std::memcmp(bytes.data(), VAULT_MAGIC.data(), VAULT_MAGIC.size()) != 0) {
    fail(msg::UNKNOWN_FORMAT, "format");
  }
  // Widened to 64 bits so that adding the prefix size to a length near 2^32 cannot wrap.
  const std::uint64_t n = (std::uint64_t{bytes[6]} << 24) | (std::uint64_t{bytes[7]} << 16) |
                          (std::uint64_t{bytes[8]} << 8) | std::uint64_t{bytes[9]};
  // A length that runs past the end is cut to the file's size. With 100 bytes and a stated length
  // of 5000, the header text is the remaining 90 bytes and the body is empty, so a cut-off file
  // ends as a damaged header or a damaged body and not as a read out of bounds.
  const std::size_t headerEnd = static_cast<std::size_t>(std::min<std::uint64_t>(kPrefixSize + n, bytes.size()));
  const auto headerText = bytes.subspan(kPrefixSize, headerEnd - kPrefixSize);

  VaultContainer container;
  try {
    container.header = VaultHeader::parse(headerText.begin(), headerText.end());
  } catch (const nlohmann::json::exception&) {
    fail(msg::DAMAGED_HEADER, "format");
  }
  if (!container.header.is_object()) fail(msg::DAMAGED_HEADER, "format");
  const auto v = container.header.find("v");
  if (v == container.header.end() || !v->is_number() || *v != VAULT_VERSION) fail(msg::UNSUPPORTED_VERSION, "format");
  // A view, not a copy: the caller's bytes must outlive the container.
  container.body = bytes.subspan(headerEnd);
  return container;
}

// ---- Vault ------------------------------------------------------------------------------------

Vault::Vault(std::unique_ptr<DataKey> dataKey, VaultHeader header)
    : dataKey_(std::move(dataKey)), header_(std::move(header)) {}

// Has to be defined where DataKey is complete, because the unique_ptr member deletes it.
Vault::~Vault() = default;

// The password length is checked before any key is made. Both wraps hold the same data key, so
// either route opens the files sealed later.
std::unique_ptr<Vault> Vault::create(const DeviceKey& deviceKey, std::string_view recoveryPassword) {
  requireRecoveryPasswordLength(recoveryPassword);
  auto dataKey = std::make_unique<DataKey>();
  crypto::randomBytes(dataKey->key.bytes);
  VaultHeader header = VaultHeader::object();
  header["v"] = VAULT_VERSION;
  header["createdAt"] = nowIso();
  header["deviceWrap"] = wrapKey(deviceKey.bytes, dataKey->key);
  header["recovery"] = makeRecovery(recoveryPassword, dataKey->key);
  return std::unique_ptr<Vault>(new Vault(std::move(dataKey), std::move(header)));
}

OpenedVault Vault::openWithDevice(std::span<const std::uint8_t> bytes, const DeviceKey& deviceKey,
                                  const std::function<void(std::size_t n)>& read) {
  VaultContainer container = readVaultContainer(bytes);
  if (absent(container.header, "deviceWrap")) fail(msg::NOT_BOUND_TO_DEVICE, "locked");
  auto key = unwrapKey(deviceKey.bytes, container.header["deviceWrap"]);
  if (!key) fail(msg::DEVICE_KEY_FAILED, "locked");
  auto dataKey = std::make_unique<DataKey>();
  dataKey->key = *key;

  OpenedVault opened;
  // The header is copied, not moved, because decryptBody below still reads dataIv from
  // container.header.
  opened.vault.reset(new Vault(std::move(dataKey), container.header));
  // decryptBody counts from the start of the body, while `read` reports from the start of the
  // file. With a 600-byte header the body begins at 610, so 1000 decrypted bytes are reported as
  // 1610.
  const std::size_t before = static_cast<std::size_t>(container.body.data() - bytes.data());
  opened.image = opened.vault->decryptBody(container.header, container.body, [&](std::size_t n) {
    if (read) read(before + n);
  });
  return opened;
}

OpenedVault Vault::openWithPassword(std::span<const std::uint8_t> bytes, std::string_view recoveryPassword,
                                    const DeviceKey& deviceKey) {
  VaultContainer container = readVaultContainer(bytes);
  if (absent(container.header, "recovery")) fail(msg::MISSING_RECOVERY_BLOCK, "format");
  auto key = unwrapRecovery(recoveryPassword, container.header["recovery"]);
  if (!key) fail(msg::WRONG_PASSWORD, "password");
  auto dataKey = std::make_unique<DataKey>();
  dataKey->key = *key;

  VaultHeader header = container.header;
  // The new wrap exists in memory until the vault is sealed again; the container that was read
  // keeps its old deviceWrap.
  header["deviceWrap"] = wrapKey(deviceKey.bytes, dataKey->key);
  OpenedVault opened;
  opened.vault.reset(new Vault(std::move(dataKey), std::move(header)));
  opened.image = opened.vault->decryptBody(container.header, container.body);
  return opened;
}

void Vault::changeRecoveryPassword(std::string_view newPassword) {
  requireRecoveryPasswordLength(newPassword);
  // The slow derivation runs before the lock is taken, so a thread that is sealing does not wait
  // for it. The data key is unchanged, which means that containers sealed earlier still open with
  // the old password.
  auto recovery = makeRecovery(newPassword, dataKey_->key);
  std::lock_guard lock(headerMutex_);
  header_["recovery"] = std::move(recovery);
}

// Hands the sink the prefix with the header, then the ciphertext in pieces, then the tag. The
// piece buffer is reused, so the sink must finish with a span before it returns.
void Vault::sealTo(const FrozenImage& image, const ByteSink& sink) const {
  // Every seal uses the same data key, and GCM loses its protection when an IV repeats under one
  // key, hence a new IV each time.
  const auto iv = crypto::randomArray<crypto::IV_SIZE>();
  // Works on a copy taken under the lock: savedAt and dataIv belong to this one container and do
  // not enter header_, and a password change during the seal cannot mix two headers.
  VaultHeader fileHeader = header();
  fileHeader["savedAt"] = nowIso();
  fileHeader["dataIv"] = crypto::base64Encode(iv);
  const std::string headerText = fileHeader.dump();
  if (headerText.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("vault header too large");
  }

  std::vector<std::uint8_t> piece(kPrefixSize);
  std::memcpy(piece.data(), VAULT_MAGIC.data(), VAULT_MAGIC.size());
  const auto n = static_cast<std::uint32_t>(headerText.size());
  // Big-endian, matching readVaultContainer: a 600-byte header is stored as 0, 0, 2, 88.
  piece[6] = static_cast<std::uint8_t>(n >> 24);
  piece[7] = static_cast<std::uint8_t>(n >> 16);
  piece[8] = static_cast<std::uint8_t>(n >> 8);
  piece[9] = static_cast<std::uint8_t>(n);
  piece.insert(piece.end(), headerText.begin(), headerText.end());
  sink(piece);

  // One seal over the whole image, as if it were one buffer.
  crypto::GcmEncryption encryption(dataKey_->key.bytes, iv);
  piece.resize(kSealPiece);
  image.forEachSpan([&](std::span<const std::uint8_t> bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      // A piece does not cross a span's end, so a 9 MiB span goes out as 4, 4 and 1 MiB. The split
      // has no effect on the ciphertext, since the encryption runs on as one stream.
      const std::size_t take = std::min(kSealPiece, bytes.size() - done);
      encryption.update(bytes.subspan(done, take), piece.data());
      sink(std::span<const std::uint8_t>(piece.data(), take));
      done += take;
    }
  });
  const auto tag = encryption.finish();
  sink(tag);
}

std::vector<std::uint8_t> Vault::seal(const FrozenImage& image) const {
  std::vector<std::uint8_t> out;
  // The 1024 is an allowance for the JSON header; a longer one just makes the vector grow.
  out.reserve(static_cast<std::size_t>(image.size) + kPrefixSize + 1024 + crypto::TAG_SIZE);
  sealTo(image, [&out](std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); });
  return out;
}

std::vector<std::uint8_t> Vault::seal(std::span<const std::uint8_t> image) const {
  return seal(ChunkedImage::fromBytes(image).freeze());
}

// Shared by both ways of opening. Decrypts piece by piece into a local image and returns it once
// the tag over the whole body has been verified; on failure it throws and the partial image is
// dropped. `read` may therefore have been called for data that later fails.
ChunkedImage Vault::decryptBody(const VaultHeader& header, std::span<const std::uint8_t> body,
                                const std::function<void(std::size_t n)>& read) const {
  const auto iv = header.is_object() ? bytesField(header, "dataIv", crypto::IV_SIZE) : std::nullopt;
  if (!iv || body.size() < crypto::TAG_SIZE) fail(msg::DAMAGED_BODY, "format");
  // The tag is the last TAG_SIZE bytes. A body that is just a tag is an empty image: the loop is
  // skipped and the tag is still checked.
  const std::size_t imageSize = body.size() - crypto::TAG_SIZE;
  crypto::GcmDecryption decryption(dataKey_->key.bytes,
                                   std::span<const std::uint8_t, crypto::IV_SIZE>(iv->data(), crypto::IV_SIZE));
  // Straight into the image's chunks: no buffer as large as the image besides the image itself.
  ChunkedImage image;
  std::vector<std::uint8_t> piece(std::min(imageSize, ChunkedImage::CHUNK_SIZE));
  for (std::size_t done = 0; done < imageSize;) {
    const std::size_t take = std::min(piece.size(), imageSize - done);
    if (!decryption.update(body.subspan(done, take), piece.data())) fail(msg::DAMAGED_BODY, "format");
    image.write(std::span<const std::uint8_t>(piece.data(), take), done);
    done += take;
    if (read) read(done);
  }
  // The buffer still holds decrypted data from the last pieces.
  crypto::cleanse(piece.data(), piece.size());
  if (!decryption.finish(std::span<const std::uint8_t, crypto::TAG_SIZE>(body.data() + imageSize, crypto::TAG_SIZE))) {
    fail(msg::DAMAGED_BODY, "format");
  }
  return image;
}

// Returns a copy because a reference would outlive the lock.
VaultHeader Vault::header() const {
  std::lock_guard lock(headerMutex_);
  return header_;
}

std::string Vault::createdAt() const {
  std::lock_guard lock(headerMutex_);
  const auto it = header_.find("createdAt");
  // A header read from a file is not checked for this field, so a missing or non-text value gives
  // an empty string.
  return it != header_.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace qasirola::store
