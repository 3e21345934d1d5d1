/*
 * Hashes text with OpenSSL's SHA-1 and returns it as lowercase hex, 40 characters for the 20-byte
 * digest, or throws when OpenSSL reports failure.
 */
#include <openssl/evp.h>

#include <array>
#include <memory>
#include <stdexcept>

#include "platform/remote_commands.h"

namespace qasirola::platform {

std::string sha1Hex(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha1(), nullptr) != 1) {
    throw std::runtime_error("SHA-1 failed");
  }
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: byte 0xa3 becomes "a3".
    out.push_back(HEX[digest[i] >> 4]);
    out.push_back(HEX[digest[i] & 0x0f]);
  }
  return out;
}

}  // namespace qasirola::platform
