#include "store/canonical_json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "store/text.h"

namespace qasirola::store {
namespace {

// ---- Reading the UTF-8 of a text ------------------------------------------------------------

// One code point read from UTF-8. Surrogate code points (U+D800..U+DFFF, written as three bytes
// ED A0..BF xx) stand for the lone surrogates a JavaScript string can hold; bytes that do not
// start a valid sequence read as U+FFFD, one byte at a time, as a decoder would have replaced them.
struct CodePoint {
  char32_t value;
  std::size_t length;  // bytes consumed
};

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Needs i < s.size(). The length returned is at least 1, so loops that advance by it end even on
// malformed input.
CodePoint readCodePoint(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  const std::size_t left = s.size() - i;
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  // C0 and C1 are left out because they could only start overlong forms of ASCII.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (left >= 2 && isContinuation(at(1))) return {static_cast<char32_t>(((b0 & 0x1F) << 6) | (at(1) & 0x3F)), 2};
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (left >= 3 && isContinuation(at(1)) && isContinuation(at(2))) {
      const char32_t cp = ((b0 & 0x0F) << 12) | ((at(1) & 0x3F) << 6) | (at(2) & 0x3F);
      // Rejects overlong forms but lets surrogates through on purpose: ED A0 BD reads as U+D83D,
      // which writeString later pairs or escapes.
      if (cp >= 0x800) return {cp, 3};
    }
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (left >= 4 && isContinuation(at(1)) && isContinuation(at(2)) && isContinuation(at(3))) {
      const char32_t cp = ((b0 & 0x07) << 18) | ((at(1) & 0x3F) << 12) | ((at(2) & 0x3F) << 6) | (at(3) & 0x3F);
      if (cp >= 0x10000 && cp <= 0x10FFFF) return {cp, 4};
    }
  }
  return {kReplacement, 1};
}

bool isHighSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDBFF; }
bool isLowSurrogate(char32_t cp) { return cp >= 0xDC00 && cp <= 0xDFFF; }

// Does not check for surrogates; writeString joins or escapes them before calling this.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The text as UTF-16 code units, the order in which record fields are sorted.
std::u16string toUtf16(std::string_view s) {
  std::u16string units;
  // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
  units.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const CodePoint cp = readCodePoint(s, i);
    i += cp.length;
    if (cp.value >= 0x10000) {
      // U+1F600 leaves F600 here, which splits into D83D and DE00. The same character stored as
      // two three-byte surrogates gives the same two units through the other branch, so both
      // spellings sort alike.
      const char32_t v = cp.value - 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(cp.value));
    }
  }
  return units;
}

bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool lessInUtf16(std::string_view a, std::string_view b) {
  // For pure ASCII, byte order and UTF-16 order agree, so the conversion and its allocations can
  // be skipped.
  if (isAscii(a) && isAscii(b)) return a < b;
  return toUtf16(a) < toUtf16(b);
}

// ---- Writing JSON as JSON.stringify does ------------------------------------------------------

void appendHexEscape(std::string& out, char32_t unit) {
  const std::array<std::uint8_t, 2> bytes{static_cast<std::uint8_t>(unit >> 8), static_cast<std::uint8_t>(unit)};
  out += "\\u";
  out += toHex(bytes);
}

// Whether the 8 bytes at `p` are all printable ASCII other than quote and backslash, tested at
// once: ids, dates and codes are made of nothing else.
bool plainAsciiWord(const char* p) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  const auto hasZeroByte = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
  if ((word & kHighs) != 0) return false;                           // 0x80 and above
  if (((word - 0x20 * kOnes) & ~word & kHighs) != 0) return false;  // below 0x20
  return !hasZeroByte(word ^ ('"' * kOnes)) && !hasZeroByte(word ^ ('\\' * kOnes));
}

// The length of the character from the byte at `i` (0x80 or above) when it is well-formed UTF-8
// and no surrogate, which canonical JSON writes byte for byte as it stands; else 0.
std::size_t wellFormedLength(std::string_view s, std::size_t i) {
  const CodePoint cp = readCodePoint(s, i);
  if (cp.value == kReplacement && cp.length == 1) return 0;
  return isHighSurrogate(cp.value) || isLowSurrogate(cp.value) ? 0 : cp.length;
}

void writeString(std::string& out, std::string_view s) {
  out.push_back('"');
  for (std::size_t i = 0; i < s.size();) {
    // A run of characters written as they stand goes out in one append.
    std::size_t end = i;
    while (end < s.size()) {
      if (end + 8 <= s.size() && plainAsciiWord(s.data() + end)) {
        end += 8;
        continue;
      }
      const auto c = static_cast<unsigned char>(s[end]);
      if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
        ++end;
        continue;
      }
      // Two-byte characters (Arabic among them) are checked here; longer ones by readCodePoint.
      if (c >= 0xC2 && c <= 0xDF && end + 1 < s.size() && (static_cast<unsigned char>(s[end + 1]) & 0xC0) == 0x80) {
        end += 2;
        continue;
      }
      const std::size_t length = c < 0x80 ? 0 : wellFormedLength(s, end);
      if (length == 0) break;
      end += length;
    }
    if (end > i) {
      out.append(s.data() + i, end - i);
      i = end;
      continue;
    }
    CodePoint cp = readCodePoint(s, i);
    i += cp.length;
    switch (cp.value) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\b': out += "\\b"; continue;
      case '\f': out += "\\f"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      default: break;
    }
    if (cp.value < 0x20) {
      appendHexEscape(out, cp.value);
    } else if (isHighSurrogate(cp.value)) {
      // A high surrogate directly followed by a low one is one character after all.
      if (i < s.size()) {
        const CodePoint next = readCodePoint(s, i);
        if (isLowSurrogate(next.value)) {
          i += next.length;
          appendUtf8(out, 0x10000 + ((cp.value - 0xD800) << 10) + (next.value - 0xDC00));
          continue;
        }
      }
      appendHexEscape(out, cp.value);
    } else if (isLowSurrogate(cp.value)) {
      appendHexEscape(out, cp.value);
    } else {
      appendUtf8(out, cp.value);
    }
  }
  out.push_back('"');
}

// A double as Number.prototype.toString writes it: the shortest digits that read back to the same
// value, positional notation for decimal exponents from -6 to 20, exponent notation otherwise.
void writeDouble(std::string& out, double v) {
  // JSON has no notation for NaN or the infinities.
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  if (v == 0) {
    out.push_back('0');  // also -0
    return;
  }
  char buf[64];
  // Without a precision argument, to_chars gives the shortest digits that read back exactly. Only
  // the layout is redone below: 1234.5 arrives as 1.2345e+03 and becomes digits 12345 with
  // exponent 3.
  const auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  if (result.ec != std::errc()) throw std::runtime_error("a number could not be written");
  const std::string_view text(buf, static_cast<std::size_t>(result.ptr - buf));

  std::size_t pos = 0;
  if (text[pos] == '-') {
    out.push_back('-');
    ++pos;
  }
  const std::size_t ePos = text.find('e');
  std::string digits;
  for (std::size_t i = pos; i < ePos; ++i) {
    if (text[i] != '.') digits.push_back(text[i]);
  }
  int exponent = 0;
  // from_chars does not accept a leading plus sign, so it is stepped over; a minus is parsed.
  std::from_chars(text.data() + ePos + 1 + (text[ePos + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);

  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // the decimal point stands after n digits
  // Whole numbers: 1e20 has k = 1 and n = 21, so 20 zeros follow the digit. 1e21 has n = 22 and
  // falls through to exponent notation.
  if (k <= n && n <= 21) {
    out += digits;
    // With 1234.5, k = 5 and n = 4, so the point goes after 1234.
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out.append(digits, 0, static_cast<std::size_t>(n));
    out.push_back('.');
    // 0.000001 has n = -5, giving five zeros after the point; 1e-7 has n = -6 and is written 1e-7.
    out.append(digits, static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    out.push_back(digits[0]);
    if (k > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('e');
    out.push_back(n - 1 < 0 ? '-' : '+');
    out += std::to_string(std::abs(n - 1));
  }
}

// Appends to out as it goes, so a throw leaves partial text there. Recursion is as deep as the
// value is nested.
void writeCanonical(std::string& out, const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
      out += "null";
      return;
    case Type::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Type::number_integer:
      // Integers skip writeDouble and keep all their 64-bit digits. A float holding 1.0 is also
      // written as 1.
      out += std::to_string(value.get<std::int64_t>());
      return;
    case Type::number_unsigned:
      out += std::to_string(value.get<std::uint64_t>());
      return;
    case Type::number_float:
      writeDouble(out, value.get<double>());
      return;
    case Type::string:
      writeString(out, value.get_ref<const std::string&>());
      return;
    case Type::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& element : value) {
        if (!first) out.push_back(',');
        first = false;
        writeCanonical(out, element);
      }
      out.push_back(']');
      return;
    }
    case Type::object: {
      // nlohmann keeps fields in UTF-8 byte order, which differs from UTF-16 order between
      // U+E000..U+FFFF and the supplementary planes, so sort them here.
      std::vector<std::pair<const std::string*, const nlohmann::json*>> fields;
      fields.reserve(value.size());
      for (auto it = value.begin(); it != value.end(); ++it) fields.emplace_back(&it.key(), &it.value());
      std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return lessInUtf16(*a.first, *b.first); });
      out.push_back('{');
      bool first = true;
      for (const auto& [key, fieldValue] : fields) {
        if (!first) out.push_back(',');
        first = false;
        writeString(out, *key);
        out.push_back(':');
        writeCanonical(out, *fieldValue);
      }
      out.push_back('}');
      return;
    }
    case Type::binary:
    case Type::discarded:
      break;
  }
  throw std::invalid_argument("binary data has no canonical JSON form");
}

}  // namespace

// The text is built in a local string, so a value containing binary data throws without handing
// out a partial result.
std::string canonicalJson(const nlohmann::json& value) {
  std::string out;
  writeCanonical(out, value);
  return out;
}

// Uses the same writer as the string values and field names above, so a caller assembling JSON
// piece by piece gets identical bytes for the same text.
void appendCanonicalText(std::string& out, std::string_view text) { writeString(out, text); }

}  // namespace qasirola::store
