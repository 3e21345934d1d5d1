#include "catalog/code_candidates.h"

#include <array>
#include <cctype>
#include <optional>

#include "store/text.h"

namespace qasirola::catalog {
namespace {

// U+200E, U+200F and U+202A..U+202E, which copied or scanned text may carry around a code.
bool isDirectionMark(std::string_view s, std::size_t pos) {
  if (pos + 2 >= s.size() || static_cast<unsigned char>(s[pos]) != 0xE2 || static_cast<unsigned char>(s[pos + 1]) != 0x80) {
    return false;
  }
  const auto b = static_cast<unsigned char>(s[pos + 2]);
  return b == 0x8E || b == 0x8F || (b >= 0xAA && b <= 0xAE);
}

std::string withoutDirectionMarks(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) {
    if (isDirectionMark(s, pos)) {
      pos += 3;
    } else {
      out.push_back(s[pos++]);
    }
  }
  return out;
}

// U+0660..U+0669 (D9 A0..D9 A9) and U+06F0..U+06F9 (DB B0..DB B9) as ASCII digits.
std::string withAsciiDigits(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size(); ++pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    const auto b1 = pos + 1 < s.size() ? static_cast<unsigned char>(s[pos + 1]) : 0u;
    if (b0 == 0xD9 && b1 >= 0xA0 && b1 <= 0xA9) {
      out.push_back(static_cast<char>('0' + (b1 - 0xA0)));
      ++pos;
    } else if (b0 == 0xDB && b1 >= 0xB0 && b1 <= 0xB9) {
      out.push_back(static_cast<char>('0' + (b1 - 0xB0)));
      ++pos;
    } else {
      out.push_back(static_cast<char>(b0));
    }
  }
  return out;
}

struct AzertyKey {
  std::string_view typed;
  char digit;
};

// The unshifted digit row of a French keyboard.
constexpr std::array<AzertyKey, 10> AZERTY_DIGIT_ROW{{
    {"&", '1'}, {"é", '2'}, {"\"", '3'}, {"'", '4'}, {"(", '5'},
    {"-", '6'}, {"è", '7'}, {"_", '8'}, {"ç", '9'}, {"à", '0'},
}};

// The text with each digit-row character read as its digit; nullopt when it has none.
std::optional<std::string> readAsAzertyDigits(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  bool replaced = false;
  for (std::size_t pos = 0; pos < s.size();) {
    bool matched = false;
    for (const auto& key : AZERTY_DIGIT_ROW) {
      if (s.substr(pos, key.typed.size()) == key.typed) {
        out.push_back(key.digit);
        pos += key.typed.size();
        matched = replaced = true;
        break;
      }
    }
    if (!matched) out.push_back(s[pos++]);
  }
  if (!replaced) return std::nullopt;
  return out;
}

bool isAsciiAlphanumeric(std::string_view s) {
  for (const char c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> codeCandidates(std::string_view code) {
  std::vector<std::string> candidates;
  // Most scans are plain letters and digits: nothing to clean and nothing else to try.
  if (!code.empty() && isAsciiAlphanumeric(code)) {
    candidates.emplace_back(code);
    return candidates;
  }
  const std::string marksRemoved = withoutDirectionMarks(code);
  const std::string cleaned(store::trimText(marksRemoved));
  if (cleaned.empty()) return candidates;
  candidates.push_back(cleaned);
  if (std::string ascii = withAsciiDigits(cleaned); ascii != cleaned) candidates.push_back(std::move(ascii));
  if (auto digits = readAsAzertyDigits(cleaned); digits && isAsciiAlphanumeric(*digits)) {
    candidates.push_back(std::move(*digits));
  }
  return candidates;
}

std::string displayCode(std::string_view code) {
  auto candidates = codeCandidates(code);
  if (candidates.empty()) return std::string(store::trimText(code));
  return std::move(candidates.back());
}

}  // namespace qasirola::catalog
