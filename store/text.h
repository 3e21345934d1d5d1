#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qasirola::store {

// The length in bytes of the white-space character starting at `pos` in UTF-8 `text`, or 0. White
// space is ASCII space, tab and the line breaks (U+0009..U+000D), the no-break spaces (U+00A0,
// U+202F), the other Unicode spaces (U+1680, U+2000..U+200A, U+205F, U+3000), the line and
// paragraph separators (U+2028, U+2029) and the byte order mark (U+FEFF). Direction marks are
// letters' company, not space, and stay.
std::size_t whitespaceLengthAt(std::string_view text, std::size_t pos);

// `text` without white space at either end; multi-byte characters stay whole.
std::string_view trimText(std::string_view text);

// Two lower-case hex digits per byte.
std::string toHex(std::span<const std::uint8_t> bytes);
// Sixteen bytes as an identifier's text: lower-case hex digits grouped 8-4-4-4-12.
std::string uuidText(const std::array<std::uint8_t, 16>& bytes);

// Basis points as a plain percentage: 500 gives "5", 1250 "12.5", 1234 "12.34", -5 "-0.05".
std::string percentText(std::int64_t basisPoints);

}  // namespace qasirola::store
