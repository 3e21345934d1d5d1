#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qasirola::store {

using Sha256Digest = std::array<std::uint8_t, 32>;

// SHA-256 (FIPS 180-4 constants and compression) over the journal's padding: the message, 0x80,
// zeros and the 64-bit bit length, padded to (floor((n + 9) / 64) + 1) * 64 bytes. That equals the
// standard layout except for n % 64 == 55, where it carries one more block; journals written so
// far were hashed this way, so the value must stay as it is.
// Computed by OpenSSL for every length where the two layouts agree, by journalPaddingSha256 otherwise.
Sha256Digest journalSha256(std::string_view bytes);
// The journal's padding computed here, block by block, for every length.
Sha256Digest journalPaddingSha256(std::string_view bytes);
// Standard SHA-256 from OpenSSL.
Sha256Digest standardSha256(std::string_view bytes);
// Whether the journal's padding departs from the standard at this length.
constexpr bool journalPaddingDeparts(std::size_t length) { return length % 64 == 55; }

// journalSha256 as 64 lower-case hex digits.
std::string journalSha256Hex(std::string_view bytes);

}  // namespace qasirola::store
