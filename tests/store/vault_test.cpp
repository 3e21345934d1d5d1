/*
 * Checks the vault's sealed container from two sides: through the vault's own seal and open calls,
 * and through small OpenSSL helpers that build or take apart the same bytes without it. A
 * container runs from magic and header length through JSON header to encrypted body, and the
 * header holds the data key wrapped once for the device and once under a password. Helpers split a
 * container, change one part and put it together again, so that a test can name the exact error
 * for that change. The fixture's statics are built once and then shared, so its tests copy the
 * sealed bytes before altering them. Tests that change a password or need several devices create
 * their own vaults.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "store/crypto.h"
#include "store/database.h"
#include "store/settings.h"
#include "store/vault.h"

namespace qasirola::store {
namespace {

namespace msg = vault_messages;
using Bytes = std::vector<std::uint8_t>;
using nlohmann::ordered_json;

constexpr const char* kPassword = "kalimat-sirr-1";

// ---- Helpers written straight against OpenSSL, independent of the vault's own code ------------

std::string b64(const Bytes& bytes) {
  // EVP_EncodeBlock writes four characters for each started group of three bytes and then a
  // terminating NUL, hence the + 1. For 12 bytes the buffer is 4 * 4 + 1 = 17 and n is 16, so the
  // resize below drops the NUL.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

Bytes unb64(const std::string& text) {
  // EVP_DecodeBlock writes three bytes for each four characters and counts padding as zero bytes,
  // so the result has to be trimmed by hand. A 16-byte salt is 24 characters ending in "==": 18
  // bytes are decoded and 2 taken off.
  Bytes out(text.size() / 4 * 3 + 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  EXPECT_GE(n, 0) << text;
  std::size_t padding = 0;
  if (text.size() >= 1 && text[text.size() - 1] == '=') ++padding;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  out.resize(static_cast<std::size_t>(n) - padding);
  return out;
}

Bytes randomBytes(std::size_t n) {
  Bytes out(n);
  // Helpers that return a value use EXPECT, because the ASSERT macros return from the function
  // without a value and compile only where it returns void.
  EXPECT_EQ(RAND_bytes(out.data(), static_cast<int>(n)), 1);
  return out;
}

// Returns the ciphertext with its 16-byte tag appended, the arrangement used both for the wrapped
// keys and for the body. GCM ciphertext is as long as its plaintext, so a 32-byte key becomes 48
// bytes. No IV length is set, so the IV must have GCM's default 12 bytes.
Bytes gcmEncrypt(const Bytes& key, const Bytes& iv, const Bytes& plain) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  Bytes out(plain.size() + 16);
  int len = 0, tail = 0;
  EXPECT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), iv.data()), 1);
  EXPECT_EQ(EVP_EncryptUpdate(ctx, out.data(), &len, plain.data(), static_cast<int>(plain.size())), 1);
  EXPECT_EQ(EVP_EncryptFinal_ex(ctx, out.data() + len, &tail), 1);
  // The tag exists only once EncryptFinal has run, so this call has to stay after it. GCM's final
  // step writes no further ciphertext, which leaves the last 16 bytes of the buffer free for the
  // tag.
  EXPECT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, out.data() + plain.size()), 1);
  EVP_CIPHER_CTX_free(ctx);
  return out;
}

// Empty when the ciphertext does not authenticate.
std::optional<Bytes> gcmDecrypt(const Bytes& key, const Bytes& iv, const Bytes& sealed) {
  // Without this check the subtraction below would wrap around for input shorter than a tag.
  if (sealed.size() < 16) return std::nullopt;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  Bytes out(sealed.size() - 16);
  Bytes tag(sealed.end() - 16, sealed.end());
  int len = 0, tail = 0;
  // The order matters: the expected tag must be set before DecryptFinal, which compares it. Until
  // that last call succeeds the bytes in out are unverified, so the function returns them only
  // when the whole chain holds.
  bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), iv.data()) == 1 &&
            EVP_DecryptUpdate(ctx, out.data(), &len, sealed.data(), static_cast<int>(out.size())) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1 &&
            EVP_DecryptFinal_ex(ctx, out.data() + len, &tail) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return std::nullopt;
  return out;
}

// Derives 32 bytes with HMAC-SHA-256, the key size AES-256 needs. The password's length is counted
// in bytes, so Arabic text goes in as its UTF-8 encoding.
Bytes pbkdf2(const std::string& password, const Bytes& salt, int iterations) {
  Bytes key(32);
  EXPECT_EQ(PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                              static_cast<int>(salt.size()), iterations, EVP_sha256(), 32, key.data()),
            1);
  return key;
}

Bytes deviceBytes(const DeviceKey& key) { return Bytes(key.bytes.begin(), key.bytes.end()); }

// A container split by hand: magic, big-endian length, header text, body.
struct Parts {
  std::string magic;
  // Counts header bytes only; the ten bytes of magic and length before the header are not
  // included.
  std::uint32_t headerLength = 0;
  std::string headerText;
  Bytes body;
};

// Expects a well-formed container: at least ten bytes, and a length that stays within them, since
// nothing is checked here. With length bytes 0, 0, 1, 44 the header is 300 bytes long and the body
// starts at offset 310.
Parts split(const Bytes& container) {
  Parts parts;
  parts.magic.assign(container.begin(), container.begin() + 6);
  // Each byte is widened to 32 unsigned bits first; a plain uint8_t would be promoted to a signed
  // int, and a high byte shifted by 24 could reach the sign bit.
  parts.headerLength = (std::uint32_t{container[6]} << 24) | (std::uint32_t{container[7]} << 16) |
                       (std::uint32_t{container[8]} << 8) | std::uint32_t{container[9]};
  parts.headerText.assign(container.begin() + 10, container.begin() + 10 + parts.headerLength);
  parts.body.assign(container.begin() + 10 + parts.headerLength, container.end());
  return parts;
}

// The length is taken from the text, so the prefix matches whatever header is passed in. The text
// itself is not parsed, which lets tests put broken JSON behind a correct length.
Bytes assemble(const std::string& magic, const std::string& headerText, const Bytes& body) {
  Bytes out(magic.begin(), magic.end());
  const auto n = static_cast<std::uint32_t>(headerText.size());
  // The cast keeps the low eight bits of each shift, most significant byte first: 300 becomes 0,
  // 0, 1, 44.
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(n >> shift));
  out.insert(out.end(), headerText.begin(), headerText.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The same container with its header replaced.
Bytes withHeader(const Bytes& container, const ordered_json& header) {
  // The body is encrypted without the header as associated data, so it still decrypts after this
  // swap. An error seen afterwards therefore comes from the changed header field and not from a
  // disturbed body.
  const Parts parts = split(container);
  return assemble(parts.magic, header.dump(), parts.body);
}

// Parsing into ordered_json keeps the fields in file order, so tests can compare key order and
// dump the header again without rearranging it.
ordered_json headerOf(const Bytes& container) { return ordered_json::parse(split(container).headerText); }

// Matches both the short code and the exact message, since several failures share one code. A
// missing exception is reported without ending the test, so loops go on to their next case; an
// exception of another type passes through and fails the test.
void expectVaultError(const std::function<void()>& action, const std::string& code, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "expected VaultError " << code;
  } catch (const VaultError& e) {
    EXPECT_EQ(e.code(), code);
    EXPECT_EQ(std::string(e.what()), message);
  }
}

// Produces the bytes of a real database with one known setting, so a test can tell after opening
// that the right shop came back.
Bytes shopImage(const std::string& storeName) {
  auto db = Database::create();
  setSettings(*db, {{"store_name", storeName}});
  return db->snapshot().image;
}

// One shop vault shared by the tests that only seal and open with the device key, so the costly
// recovery key is derived once.
class VaultTest : public testing::Test {
 protected:
  // Built in order of need: the vault takes the device key, and the sealed bytes need both vault
  // and image. release() hands the vault over to the raw pointer, which makes TearDownTestSuite
  // responsible for deleting it.
  static void SetUpTestSuite() {
    device_ = new DeviceKey(DeviceKey::generate());
    vault_ = Vault::create(*device_, kPassword).release();
    image_ = new Bytes(shopImage("متجر الاختبار"));
    sealed_ = new Bytes(vault_->seal(*image_));
  }
  static void TearDownTestSuite() {
    delete sealed_;
    delete image_;
    delete vault_;
    delete device_;
  }

  // Static because SetUpTestSuite runs before any fixture object exists. The tests share these
  // four objects, so a test that changed one would affect those that run after it.
  static DeviceKey* device_;
  static Vault* vault_;
  static Bytes* image_;
  static Bytes* sealed_;
};

DeviceKey* VaultTest::device_ = nullptr;
Vault* VaultTest::vault_ = nullptr;
Bytes* VaultTest::image_ = nullptr;
Bytes* VaultTest::sealed_ = nullptr;

// ---- Round trip and layout --------------------------------------------------------------------

TEST_F(VaultTest, SealedContainerOpensWithTheDeviceKeyToTheSameImageAndBecomesTheDatabase) {
  auto opened = Vault::openWithDevice(*sealed_, *device_);
  // The image has to be compared before the move below, which gives its contents to the database.
  EXPECT_EQ(opened.image.toVector(), *image_);
  EXPECT_EQ(opened.vault->createdAt(), vault_->createdAt());

  auto db = Database::open(std::move(opened.image));
  EXPECT_EQ(getSetting(*db, "store_name"), "متجر الاختبار");
}

TEST_F(VaultTest, SealedContainerParsedByHandFollowsTheLayout) {
  const Parts parts = split(*sealed_);
  EXPECT_EQ(parts.magic, "QLPOS1");
  // Ten bytes of prefix, the header, a body as long as the image and one 16-byte tag; nothing else
  // may be in the file.
  EXPECT_EQ(10 + parts.headerLength + image_->size() + 16, sealed_->size());

  const auto header = ordered_json::parse(parts.headerText);
  // Dumping the parsed header gives back the same text only if it was written without whitespace
  // and in the same field order.
  EXPECT_EQ(parts.headerText, header.dump()) << "compact JSON";
  // The keys are collected into a list because the test fixes their order as well as their
  // presence.
  std::vector<std::string> keys;
  for (const auto& [key, value] : header.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"v", "createdAt", "deviceWrap", "recovery", "savedAt", "dataIv"}));
  std::vector<std::string> recoveryKeys;
  for (const auto& [key, value] : header["recovery"].items()) recoveryKeys.push_back(key);
  EXPECT_EQ(recoveryKeys, (std::vector<std::string>{"iv", "ct", "salt", "iterations"}));
  EXPECT_EQ(header["v"], 1);
  EXPECT_EQ(header["recovery"]["iterations"], 310000);
  EXPECT_EQ(header["deviceWrap"].size(), 2u);
  EXPECT_EQ(unb64(header["deviceWrap"]["iv"]).size(), 12u);
  EXPECT_EQ(unb64(header["recovery"]["salt"]).size(), 16u);
  // 48 is the 32-byte data key plus its 16-byte tag.
  EXPECT_EQ(unb64(header["recovery"]["ct"]).size(), 48u);

  // Unwrap the data key with the device key, then decrypt the body: all with OpenSSL directly.
  const auto dataKey = gcmDecrypt(deviceBytes(*device_), unb64(header["deviceWrap"]["iv"]), unb64(header["deviceWrap"]["ct"]));
  // A fatal check, because the optional is dereferenced on the next lines.
  ASSERT_TRUE(dataKey);
  ASSERT_EQ(dataKey->size(), 32u);
  // The left side is an optional, so a body that fails to authenticate compares unequal to the
  // image and needs no check of its own.
  EXPECT_EQ(gcmDecrypt(*dataKey, unb64(header["dataIv"]), parts.body), *image_);

  // The recovery block wraps the same data key under PBKDF2 of the password.
  const auto& recovery = header["recovery"];
  const Bytes recoveryKey = pbkdf2(kPassword, unb64(recovery["salt"]), 310000);
  // Compares two optionals. dataKey was asserted to hold a value above, so a failed unwrap here
  // cannot pass as two empty results.
  EXPECT_EQ(gcmDecrypt(recoveryKey, unb64(recovery["iv"]), unb64(recovery["ct"])), dataKey);
}

TEST(VaultInterop, ContainerBuiltByHandOpensAndKeepsItsUnknownFields) {
  const DeviceKey device = DeviceKey::generate();
  // The test picks the data key itself and wraps it twice, under the device key and under the
  // password. That leaves the vault no part in producing the container it must read.
  const Bytes dataKey = randomBytes(32), salt = randomBytes(16), dataIv = randomBytes(12);
  const Bytes deviceIv = randomBytes(12), recoveryIv = randomBytes(12);
  const std::string password = "كلمة سر المتجر";
  const Bytes image = shopImage("متجر قديم");
  // Another writer's choices: a smaller iteration count, its own field order, extra fields.
  const int iterations = 1000;
  // Written as text so that field order, nesting and the unknown "writer" object are exactly
  // fixed. deviceWrap lists ct before iv, the reverse of the vault's own order, so a reader that
  // depended on position would fail.
  const std::string headerText =
      std::string("{\"v\":1,\"writer\":{\"name\":\"older till\",\"build\":[7,1]},") +
      "\"createdAt\":\"2024-05-01T08:00:00.000Z\",\"savedAt\":\"2025-12-31T23:59:59.999Z\"," +
      "\"dataIv\":\"" + b64(dataIv) + "\"," +
      "\"deviceWrap\":{\"ct\":\"" + b64(gcmEncrypt(deviceBytes(device), deviceIv, dataKey)) + "\",\"iv\":\"" +
      b64(deviceIv) + "\"}," +
      "\"recovery\":{\"iterations\":" + std::to_string(iterations) + ",\"salt\":\"" + b64(salt) + "\",\"iv\":\"" +
      b64(recoveryIv) + "\",\"ct\":\"" + b64(gcmEncrypt(pbkdf2(password, salt, iterations), recoveryIv, dataKey)) +
      "\"}}";
  const Bytes container = assemble("QLPOS1", headerText, gcmEncrypt(dataKey, dataIv, image));

  EXPECT_EQ(Vault::openWithDevice(container, device).image.toVector(), image);
  // A second device whose key did not wrap anything in this container, so only the password can
  // open it. The key is passed in so that the opened vault is bound to this device.
  const DeviceKey other = DeviceKey::generate();
  auto opened = Vault::openWithPassword(container, password, other);
  EXPECT_EQ(opened.image.toVector(), image);

  // Sealed again here: unknown fields are written back where they were, createdAt is kept, and
  // the container opens on this device and with the same password.
  const Bytes resealed = opened.vault->seal(image);
  const auto header = headerOf(resealed);
  std::vector<std::string> keys;
  for (const auto& [key, value] : header.items()) keys.push_back(key);
  // The same order as in the hand-written header: updating savedAt, dataIv and deviceWrap must
  // replace values in place and not append the fields again.
  EXPECT_EQ(keys, (std::vector<std::string>{"v", "writer", "createdAt", "savedAt", "dataIv", "deviceWrap", "recovery"}));
  EXPECT_EQ(header["writer"].dump(), R"({"name":"older till","build":[7,1]})");
  EXPECT_EQ(header["createdAt"], "2024-05-01T08:00:00.000Z");
  EXPECT_NE(header["savedAt"], "2025-12-31T23:59:59.999Z");
  // The old count of 1000 stays. The recovery block is carried over as it was, and its wrapped key
  // could not be opened with a key derived under another count.
  EXPECT_EQ(header["recovery"]["iterations"], iterations);
  EXPECT_EQ(Vault::openWithDevice(resealed, other).image.toVector(), image);
  EXPECT_EQ(Vault::openWithPassword(resealed, password, other).image.toVector(), image);
}

TEST_F(VaultTest, TwoSealsOfTheSameImageDifferAndBothOpen) {
  const Bytes second = vault_->seal(*image_);
  const auto a = headerOf(*sealed_), b = headerOf(second);
  // Both seals use the same data key, and GCM must not meet the same IV twice under one key, so
  // each seal has to draw a new one.
  EXPECT_NE(a["dataIv"], b["dataIv"]);
  EXPECT_NE(split(*sealed_).body, split(second).body);
  // savedAt has millisecond resolution; a later seal never goes backwards and usually moves on.
  EXPECT_LE(a["savedAt"].get<std::string>(), b["savedAt"].get<std::string>());
  // The wrapped data key is made once and written again with each seal, so this block stays
  // identical while the body changes.
  EXPECT_EQ(a["deviceWrap"], b["deviceWrap"]);
  EXPECT_EQ(Vault::openWithDevice(second, *device_).image.toVector(), *image_);
  EXPECT_EQ(Vault::openWithDevice(*sealed_, *device_).image.toVector(), *image_);
}

TEST_F(VaultTest, SealedAtDiffersBetweenSealsApartInTime) {
  const auto first = headerOf(vault_->seal(*image_));
  // Three milliseconds exceed the one-millisecond resolution of savedAt, so the strict comparison
  // below does not depend on how fast a seal is.
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  const auto second = headerOf(vault_->seal(*image_));
  EXPECT_LT(first["savedAt"].get<std::string>(), second["savedAt"].get<std::string>());
}

// A large image is sealed and opened chunk by chunk, with no buffer as large as the image; the file
// is still one seal over the whole image, so a container sealed in one call opens alike.
TEST_F(VaultTest, AnImageSealedInPiecesIsOneSealOverTheWholeImage) {
  // Two full chunks and a tail of 4 MiB + 123 bytes, so sealing and opening both have to carry the
  // cipher state across chunk boundaries.
  Bytes large(2 * ChunkedImage::CHUNK_SIZE + 4 * 1024 * 1024 + 123);
  // i * 31 alone would repeat after 256 bytes; i / 4099 shifts the pattern by one every 4099
  // bytes. At i = 4099 the sum is 127070, whose low byte is 94 where the first term alone gives
  // 93. Pieces written at a wrong place are thus likely to show.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 31 + i / 4099);

  Bytes container;
  std::size_t largestPiece = 0;
  // Pieces arrive in file order, so appending them rebuilds the container. The largest size is
  // recorded to show that the image was not handed over in one block.
  vault_->sealTo(ChunkedImage::fromBytes(large).freeze(), [&](std::span<const std::uint8_t> piece) {
    largestPiece = std::max(largestPiece, piece.size());
    container.insert(container.end(), piece.begin(), piece.end());
  });
  // The image is larger than 4 MiB by its tail alone, so passing it on as a single piece would
  // break this bound.
  EXPECT_LE(largestPiece, std::size_t{4} << 20);
  // Room for exactly one tag: a tag for each chunk would make the file longer.
  EXPECT_EQ(container.size(), 10 + split(container).headerLength + large.size() + 16);
  EXPECT_EQ(Vault::openWithDevice(container, *device_).image.toVector(), large);

  // Changing one byte deep inside a later chunk is caught by the one tag at the end.
  container[container.size() - 16 - 3 * 1024 * 1024] ^= 0x04;
  // Counting back from the end, 16 bytes skip the tag and 3 MiB more land in the tail behind the
  // two full chunks. Opening must therefore read on to the end before it can refuse.
  EXPECT_THROW(Vault::openWithDevice(container, *device_), VaultError);
}

// ---- Damaged and foreign containers -----------------------------------------------------------

TEST_F(VaultTest, DamagedContainersAreRefusedWithTheirMessage) {
  const Parts parts = split(*sealed_);
  auto flippedBody = *sealed_;
  // Ten prefix bytes and the header are skipped, so the flipped bit is in the encrypted image and
  // the header still reads normally.
  flippedBody[10 + parts.headerLength + 100] ^= 0x01;
  auto flippedTag = *sealed_;
  flippedTag.back() ^= 0x80;
  auto changedMagic = *sealed_;
  changedMagic[5] = '2';
  auto runsIntoBody = *sealed_;
  runsIntoBody[8] += 1;  // 256 bytes more header than there is
  auto truncated = *sealed_;
  // With one byte gone, the last 16 bytes are one byte of ciphertext and 15 of the tag, so the
  // container fails authentication although its header is intact.
  truncated.resize(truncated.size() - 1);
  const auto header = headerOf(*sealed_);
  // Works on a copy of the good header and changes one field, so each case has a single cause. The
  // device wrap stays valid, and a refusal cannot come from the key.
  const auto headerWith = [&](const char* field, const ordered_json& value) {
    auto h = header;
    h[field] = value;
    return withHeader(*sealed_, h);
  };
  const auto headerWithout = [&](const char* field) {
    auto h = header;
    h.erase(field);
    return withHeader(*sealed_, h);
  };

  // The rows share the code "format" and differ by message, which tells how far reading got. Nine
  // bytes cannot hold the ten-byte prefix, and 15 bytes of body cannot hold a tag. A version given
  // as the text "1" is refused just like the number 2.
  const struct {
    const char* name;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"flipped body byte", flippedBody, msg::DAMAGED_BODY},
      {"flipped tag byte", flippedTag, msg::DAMAGED_BODY},
      {"truncated body", truncated, msg::DAMAGED_BODY},
      {"body shorter than a tag", assemble("QLPOS1", header.dump(), Bytes(15, 0)), msg::DAMAGED_BODY},
      {"no dataIv", headerWithout("dataIv"), msg::DAMAGED_BODY},
      {"dataIv of 16 bytes", headerWith("dataIv", b64(Bytes(16, 1))), msg::DAMAGED_BODY},
      {"changed magic", changedMagic, msg::UNKNOWN_FORMAT},
      {"shorter than the prefix", Bytes(sealed_->begin(), sealed_->begin() + 9), msg::UNKNOWN_FORMAT},
      {"empty", Bytes{}, msg::UNKNOWN_FORMAT},
      {"header running into the body", runsIntoBody, msg::DAMAGED_HEADER},
      {"header not JSON", assemble("QLPOS1", "{\"v\":1,", parts.body), msg::DAMAGED_HEADER},
      {"header a JSON list", assemble("QLPOS1", "[1]", parts.body), msg::DAMAGED_HEADER},
      {"header a JSON number", assemble("QLPOS1", "1", parts.body), msg::DAMAGED_HEADER},
      {"version 2", headerWith("v", 2), msg::UNSUPPORTED_VERSION},
      {"version as text", headerWith("v", "1"), msg::UNSUPPORTED_VERSION},
      {"no version", headerWithout("v"), msg::UNSUPPORTED_VERSION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectVaultError([&] { Vault::openWithDevice(c.bytes, *device_); }, "format", c.message);
  }
  // The same reading applies to the password route, before any key derivation.
  expectVaultError([&] { Vault::openWithPassword(changedMagic, kPassword, *device_); }, "format", msg::UNKNOWN_FORMAT);
}

TEST_F(VaultTest, DeviceWrapThatDoesNotFitThisDeviceIsLocked) {
  const auto header = headerOf(*sealed_);
  const auto withWrap = [&](const ordered_json& wrap) {
    auto h = header;
    h["deviceWrap"] = wrap;
    return withHeader(*sealed_, h);
  };
  auto wrap = header["deviceWrap"];
  // 32 bytes would be a bare key without its tag; a wrapped key has 48.
  auto shortCt = wrap;
  shortCt["ct"] = b64(Bytes(32, 7));
  auto numericIv = wrap;
  numericIv["iv"] = 12;
  auto badBase64 = wrap;
  badBase64["iv"] = "not base64!";
  auto noIv = wrap;
  noIv.erase("iv");

  expectVaultError([&] { Vault::openWithDevice(*sealed_, DeviceKey::generate()); }, "locked", msg::DEVICE_KEY_FAILED);
  // Wrong types and undecodable text must end in the same "locked" error as a foreign key, so that
  // no JSON exception reaches the caller.
  for (const auto& bad : {shortCt, numericIv, badBase64, noIv, ordered_json("text"), ordered_json::array()}) {
    SCOPED_TRACE(bad.dump());
    expectVaultError([&] { Vault::openWithDevice(withWrap(bad), *device_); }, "locked", msg::DEVICE_KEY_FAILED);
  }
  auto unbound = header;
  unbound.erase("deviceWrap");
  expectVaultError([&] { Vault::openWithDevice(withHeader(*sealed_, unbound), *device_); }, "locked",
                   msg::NOT_BOUND_TO_DEVICE);
  // A null wrap counts as an absent one: the container is not bound to a device, which has its own
  // message, unlike a wrap that fails to open.
  expectVaultError([&] { Vault::openWithDevice(withWrap(nullptr), *device_); }, "locked", msg::NOT_BOUND_TO_DEVICE);
}

TEST_F(VaultTest, RecoveryBlockIsCheckedBeforeAnyDerivation) {
  const auto header = headerOf(*sealed_);
  const auto withRecovery = [&](const ordered_json& recovery) {
    auto h = header;
    h["recovery"] = recovery;
    return withHeader(*sealed_, h);
  };
  const auto recovery = header["recovery"];
  // Returns a copy of the good recovery block with one field replaced, so each entry below is
  // refused for that field alone.
  const auto changed = [&](const char* field, const ordered_json& value) {
    auto r = recovery;
    r[field] = value;
    return r;
  };
  // A hostile iteration count would keep the program busy for hours if it were honoured; these
  // all come back at once with the wrong-password message.
  const ordered_json refused[] = {
      changed("iterations", 0),
      changed("iterations", 2000000000),
      changed("iterations", 10000001),
      changed("iterations", -310000),
      changed("iterations", 310000.5),
      changed("iterations", 1e300),
      changed("iterations", "310000"),
      changed("iterations", nullptr),
      changed("salt", b64(Bytes(8, 1))),
      changed("salt", 5),
      changed("ct", b64(Bytes(47, 1))),
      changed("iv", ordered_json::object()),
      ordered_json::array({1, 2}),
  };
  // The password is the right one throughout. The block is what is wrong: a count that is out of
  // range, fractional or not a number, an 8-byte salt where 16 are used, or a wrapped key of 47
  // bytes, one short.
  for (const auto& r : refused) {
    SCOPED_TRACE(r.dump());
    expectVaultError([&] { Vault::openWithPassword(withRecovery(r), kPassword, *device_); }, "password",
                     msg::WRONG_PASSWORD);
  }
  // A missing block is a "format" error and not a "password" one, because no password could open
  // such a container. Null is treated the same way.
  auto noRecovery = header;
  noRecovery.erase("recovery");
  expectVaultError([&] { Vault::openWithPassword(withHeader(*sealed_, noRecovery), kPassword, *device_); }, "format",
                   msg::MISSING_RECOVERY_BLOCK);
  expectVaultError([&] { Vault::openWithPassword(withRecovery(nullptr), kPassword, *device_); }, "format",
                   msg::MISSING_RECOVERY_BLOCK);
}

// ---- Recovery password ------------------------------------------------------------------------

TEST(VaultRecovery, BackupFromDeviceAMovesToDeviceBByPassword) {
  const DeviceKey a = DeviceKey::generate(), b = DeviceKey::generate();
  const Bytes image = shopImage("متجر أ");
  // The vault is a temporary that is gone after this line; the backup has to open from its own
  // bytes alone.
  const Bytes backup = Vault::create(a, kPassword)->seal(image);

  expectVaultError([&] { Vault::openWithPassword(backup, "kalimat-sirr-2", b); }, "password", msg::WRONG_PASSWORD);
  auto onB = Vault::openWithPassword(backup, kPassword, b);
  EXPECT_EQ(onB.image.toVector(), image);
  // Opening by password keeps the recovery block unchanged, which is why the same password still
  // opens what device B seals later.
  EXPECT_EQ(onB.vault->header()["recovery"], headerOf(backup)["recovery"]);

  const Bytes sealedOnB = onB.vault->seal(image);
  EXPECT_EQ(Vault::openWithDevice(sealedOnB, b).image.toVector(), image);
  EXPECT_EQ(Vault::openWithPassword(sealedOnB, kPassword, b).image.toVector(), image);
  // Opening on B replaced the device wrap with one under B's key, so device A can now open this
  // container only by password.
  expectVaultError([&] { Vault::openWithDevice(sealedOnB, a); }, "locked", msg::DEVICE_KEY_FAILED);
  EXPECT_EQ(headerOf(sealedOnB)["createdAt"], headerOf(backup)["createdAt"]);
}

TEST(VaultRecovery, ChangedPasswordOpensNewContainersAndOldOnesKeepTheOldPassword) {
  const DeviceKey device = DeviceKey::generate();
  const Bytes image = shopImage("متجر");
  auto vault = Vault::create(device, kPassword);
  const Bytes before = vault->seal(image);

  // Replaces the recovery block held by the vault, so it takes effect with the next seal.
  // Containers already written carry their own block and are not touched.
  vault->changeRecoveryPassword("كلمة جديدة للمتجر");
  const Bytes after = vault->seal(image);
  EXPECT_EQ(Vault::openWithPassword(after, "كلمة جديدة للمتجر", device).image.toVector(), image);
  expectVaultError([&] { Vault::openWithPassword(after, kPassword, device); }, "password", msg::WRONG_PASSWORD);
  EXPECT_EQ(Vault::openWithPassword(before, kPassword, device).image.toVector(), image);
  expectVaultError([&] { Vault::openWithPassword(before, "كلمة جديدة للمتجر", device); }, "password",
                   msg::WRONG_PASSWORD);
  // The data key never changes: the device still opens both.
  EXPECT_EQ(Vault::openWithDevice(before, device).image.toVector(), image);
  // Only the recovery block is wrapped anew on a password change, so the device's block stays
  // equal field for field.
  EXPECT_EQ(headerOf(after)["deviceWrap"], headerOf(before)["deviceWrap"]);
}

TEST(VaultRecovery, PasswordShorterThanEightCharactersIsRefused) {
  const DeviceKey device = DeviceKey::generate();
  // Seven Arabic letters are fourteen bytes: still seven characters.
  for (const std::string tooShort : {"1234567", "ابتثجحخ", ""}) {
    SCOPED_TRACE(tooShort);
    expectVaultError([&] { Vault::create(device, tooShort); }, "password", msg::PASSWORD_TOO_SHORT);
  }
  // Eight letters in sixteen bytes, exactly at the minimum.
  auto vault = Vault::create(device, "ابتثجحخد");
  expectVaultError([&] { vault->changeRecoveryPassword("ابتثجحخ"); }, "password", msg::PASSWORD_TOO_SHORT);
  // Three bytes that are no database: sealing treats the image as plain bytes and does not look
  // inside.
  const Bytes image{1, 2, 3};
  // The refused change must leave the earlier recovery block in place, so the first password still
  // opens a container sealed afterwards.
  EXPECT_EQ(Vault::openWithPassword(vault->seal(image), "ابتثجحخد", device).image.toVector(), image);
}

// ---- Helpers of the format --------------------------------------------------------------------

TEST(VaultCrypto, Base64FollowsTheStandardAlphabetWithPadding) {
  // Inputs of one to six bytes cover the three possible endings: two padding signs, one and none.
  // The bytes fb ff bf split into the six-bit values 62, 63, 62, 63, which tells the standard "+"
  // and "/" from the URL-safe "-" and "_".
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "+/+/"},
  };
  for (const auto& [plain, encoded] : vectors) {
    const Bytes bytes(plain.begin(), plain.end());
    EXPECT_EQ(crypto::base64Encode(bytes), encoded);
    EXPECT_EQ(crypto::base64Decode(encoded), bytes) << encoded;
  }
  // Decoding is strict: it refuses missing or misplaced padding, a trailing newline, the URL-safe
  // "-" and anything after the padding.
  for (const char* bad : {"Zg", "Zg=", "Z===", "Zm9v\n", "Zm9-", "Zg==Zg==", "=Zg="}) {
    EXPECT_FALSE(crypto::base64Decode(bad)) << bad;
  }
}

TEST(VaultCrypto, DeviceKeyIsThirtyTwoRandomBytes) {
  const DeviceKey a = DeviceKey::generate(), b = DeviceKey::generate();
  EXPECT_NE(a.bytes, b.bytes);
  EXPECT_EQ(DeviceKey::fromBytes(deviceBytes(a)).bytes, a.bytes);
  // A key of the wrong size is a caller's mistake, so it raises std::invalid_argument and not a
  // VaultError.
  EXPECT_THROW(DeviceKey::fromBytes(Bytes(31, 0)), std::invalid_argument);
}

}  // namespace
}  // namespace qasirola::store
