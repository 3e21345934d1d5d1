#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/chunked_image.h"

namespace qasirola::store {

// The header of a vault container. Kept in insertion order so that a header read from a file is
// written back with its fields where they were, unknown ones included.
using VaultHeader = nlohmann::ordered_json;

inline constexpr std::string_view VAULT_MAGIC = "QLPOS1";
inline constexpr int VAULT_VERSION = 1;
inline constexpr int RECOVERY_ITERATIONS = 310000;
// A container states its own iteration count; anything outside this range is refused before any
// derivation, so a hostile file cannot make the program spin for hours.
inline constexpr long long MAX_RECOVERY_ITERATIONS = 10'000'000;
inline constexpr std::size_t MIN_RECOVERY_PASSWORD_CHARS = 8;

// Opening or creating a vault failed. `code()` is "password" (recovery password too short or
// wrong), "locked" (not openable with this device's key) or "format" (not a vault, damaged header,
// unsupported version, damaged or altered body, no recovery block). The message is Arabic and is
// shown to the user as is.
class VaultError : public std::runtime_error {
 public:
  VaultError(const std::string& message, std::string code)
      : std::runtime_error(message), code_(std::move(code)) {}
  const std::string& code() const noexcept { return code_; }

 private:
  std::string code_;
};

// The messages of VaultError, exactly as the user sees them.
namespace vault_messages {
inline constexpr const char* PASSWORD_TOO_SHORT = "كلمة سر الاسترجاع يجب أن تكون 8 أحرف على الأقل.";
inline constexpr const char* UNKNOWN_FORMAT = "صيغة الملف غير معروفة.";
inline constexpr const char* DAMAGED_HEADER = "رأس الملف تالف.";
inline constexpr const char* UNSUPPORTED_VERSION = "إصدار الملف غير مدعوم.";
inline constexpr const char* NOT_BOUND_TO_DEVICE = "هذا الملف غير مرتبط بهذا الجهاز.";
inline constexpr const char* DEVICE_KEY_FAILED = "تعذر فتح البيانات بمفتاح هذا الجهاز.";
inline constexpr const char* MISSING_RECOVERY_BLOCK = "النسخة لا تحتوي على مفتاح استرجاع.";
inline constexpr const char* WRONG_PASSWORD = "كلمة سر الاسترجاع غير صحيحة.";
inline constexpr const char* DAMAGED_BODY = "ملف البيانات تالف أو تم التلاعب به.";
}  // namespace vault_messages

// The key of this device, which wraps the shop's data key so the shop opens at start-up without a
// password. This host has no store for non-extractable keys: the 32 bytes live only in the `keys`
// collection of the vault store (owner-only file) and are never written into a container. There
// is deliberately no way to print or serialise it besides `bytes`; the bytes are wiped when the
// object goes away.
struct DeviceKey {
  static constexpr std::size_t SIZE = 32;
  std::array<std::uint8_t, SIZE> bytes{};

  // 32 bytes from the secure random source.
  static DeviceKey generate();
  // The stored record back as a key; std::invalid_argument unless it is exactly 32 bytes.
  static DeviceKey fromBytes(std::span<const std::uint8_t> stored);

  DeviceKey() = default;
  DeviceKey(const DeviceKey&) = default;
  DeviceKey& operator=(const DeviceKey&) = default;
  ~DeviceKey();
};

// Takes the next bytes of something written piece by piece.
using ByteSink = std::function<void(std::span<const std::uint8_t>)>;

// A container split into its parts, as read (magic, length and version checked). `body` points
// into the bytes that were read.
struct VaultContainer {
  VaultHeader header;
  std::span<const std::uint8_t> body;
};

// Reads the magic, header length, header and version; VaultError ("format") when any is wrong.
VaultContainer readVaultContainer(std::span<const std::uint8_t> bytes);

struct OpenedVault;

// The key hierarchy of one shop and the sealing and opening of its containers.
//
// Threads: the data key is set at construction and never changes. The header changes only through
// changeRecoveryPassword and is guarded by a mutex (seal copies it), so every member function may
// be called from any thread, also while another thread seals. None of them touches a Database.
class Vault {
 public:
  // A new vault for a new shop: a fresh data key wrapped for this device and for the recovery
  // password (at least 8 characters, counted as Unicode code points).
  static std::unique_ptr<Vault> create(const DeviceKey& deviceKey, std::string_view recoveryPassword);
  // Opens a container with this device's key; the vault keeps the file's header unchanged.
  // `read`, when given, is told as decryption goes how far the bytes have been read (their first
  // `n`), so that a caller holding them mapped can let the read part go.
  static OpenedVault openWithDevice(std::span<const std::uint8_t> bytes, const DeviceKey& deviceKey,
                                    const std::function<void(std::size_t n)>& read = {});
  // Opens a container with the recovery password and re-binds the vault to this device: the
  // header's deviceWrap is replaced by a wrap under `deviceKey`; the recovery block stays.
  static OpenedVault openWithPassword(std::span<const std::uint8_t> bytes, std::string_view recoveryPassword,
                                      const DeviceKey& deviceKey);

  ~Vault();
  Vault(const Vault&) = delete;
  Vault& operator=(const Vault&) = delete;

  // Replaces the recovery block (new salt, new derivation); takes effect on the next seal.
  void changeRecoveryPassword(std::string_view newPassword);

  // A complete container for `image`, with its own savedAt and a fresh IV, handed to `sink` in
  // pieces of at most a few MiB: sealing a shop of any size takes only that much extra memory.
  void sealTo(const FrozenImage& image, const ByteSink& sink) const;
  // The same container in one vector.
  std::vector<std::uint8_t> seal(const FrozenImage& image) const;
  std::vector<std::uint8_t> seal(std::span<const std::uint8_t> image) const;

  // The image inside `body` (ciphertext and tag), decrypted with this vault's data key and the
  // header's dataIv; VaultError ("format") when it does not authenticate.
  ChunkedImage decryptBody(const VaultHeader& header, std::span<const std::uint8_t> body,
                           const std::function<void(std::size_t n)>& read = {}) const;

  // A copy of the current header (no savedAt/dataIv before the first seal of a new vault).
  VaultHeader header() const;
  std::string createdAt() const;

 private:
  struct DataKey;
  Vault(std::unique_ptr<DataKey> dataKey, VaultHeader header);

  const std::unique_ptr<const DataKey> dataKey_;
  mutable std::mutex headerMutex_;
  VaultHeader header_;
};

struct OpenedVault {
  std::unique_ptr<Vault> vault;
  ChunkedImage image;
};

}  // namespace qasirola::store
