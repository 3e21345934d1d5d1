#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qasirola::store {

using Sha256Digest = std::array<std::uint8_t, 32>;

// SHA-256 (FIPS 180-4 constants and compression) over the journal's padding: the message, 0x80,
// zeros and the 64-bit bit length, padded to (floor((n + 9) / 64) + 1) * 64 bytes. That equals the
// standard layout except for n % 64 == 55, where it carries one more block; journals written so
// far were hashed this way, so the value must stay as it is.
Sha256Digest journalSha256(std::string_view bytes);
// The same as 64 lower-case hex digits.
std::string journalSha256Hex(std::string_view bytes);

}  // namespace qasirola::store
