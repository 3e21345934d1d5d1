/*
 * Trims UTF-8 text and formats bytes and basis points as text, with no state kept between calls.
 * trimText uses whitespaceLengthAt for both ends, and uuidText builds on toHex. The trimmed result
 * is a view into the caller's text, so that text must outlive it.
 */
#include "store/text.h"

namespace qasirola::store {

std::size_t whitespaceLengthAt(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) {
    // Positions past the end read as 0, so a sequence cut short at the end of the text matches no
    // space.
    return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0u;
  };
  const unsigned b0 = byte(0);
  if (b0 == ' ' || (b0 >= 0x09 && b0 <= 0x0D)) return 1;
  const unsigned b1 = byte(1);
  if (b0 == 0xC2 && b1 == 0xA0) return 2;  // U+00A0
  const unsigned b2 = byte(2);
  if (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) return 3;  // U+1680
  if (b0 == 0xE2 && b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) {
    return 3;  // U+2000..U+200A, U+2028, U+2029, U+202F
  }
  if (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) return 3;  // U+205F
  if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) return 3;  // U+3000
  if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) return 3;  // U+FEFF
  return 0;
}

std::string_view trimText(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t skip = whitespaceLengthAt(text, start);
    if (skip == 0) break;
    start += skip;
  }
  // Trailing: scan forward, remembering where the last non-blank character ended, so the tail of
  // a multi-byte character is never mistaken for the start of a space.
  std::size_t end = start;
  for (std::size_t pos = start; pos < text.size();) {
    const std::size_t skip = whitespaceLengthAt(text, pos);
    if (skip > 0) {
      pos += skip;
    } else {
      // Stepping a single byte is enough: UTF-8 continuation bytes, 0x80 to 0xBF, match none of
      // the first bytes tested above. For " a b " start is 1 and end finishes at 4, giving "a b";
      // all-blank text leaves end equal to start.
      end = ++pos;
    }
  }
  return text.substr(start, end - start);
}

std::string toHex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * bytes.size());
  for (const auto b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

std::string uuidText(const std::array<std::uint8_t, 16>& bytes) {
  std::string id = toHex(bytes);
  // Each position allows for the dashes already inserted: 8, 12 + 1, 16 + 2, 20 + 3.
  for (const std::size_t at : {8, 13, 18, 23}) id.insert(at, 1, '-');
  return id;
}

std::string percentText(std::int64_t basisPoints) {
  const std::uint64_t magnitude =
      basisPoints < 0 ? 0 - static_cast<std::uint64_t>(basisPoints) : static_cast<std::uint64_t>(basisPoints);
  std::string text = basisPoints < 0 ? "-" : "";
  text += std::to_string(magnitude / 100);
  // 1205 splits into 12 and 5 and gives "12.05"; the tens digit is written even when it is 0.
  if (const auto cents = magnitude % 100; cents != 0) {
    text += '.';
    text += static_cast<char>('0' + cents / 10);
    if (cents % 10 != 0) text += static_cast<char>('0' + cents % 10);
  }
  return text;
}

}  // namespace qasirola::store
