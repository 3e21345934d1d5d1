/*
 * Reads decimal text into integers scaled by a power of ten, and writes doubles as decimal text.
 * Both readers share two steps: splitDecimal checks the syntax and cuts the text into digit runs,
 * then scaled builds the integer digit by digit, rounds once and checks the range. numberScaled
 * first turns its double into text with jsNumberText, which may use an exponent, so only that path
 * accepts one. No step multiplies in floating point.
 */
#include "catalog/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "store/text.h"

namespace qasirola::catalog {

namespace {

// A parsed number: sign, intDigits.fracDigits, times 10^exponent. The digit runs are views into
// the parsed text, which must stay alive as long as this does.
struct DecimalText {
  bool negative = false;
  std::string_view intDigits;
  std::string_view fracDigits;
  long exponent = 0;

  std::size_t size() const { return intDigits.size() + fracDigits.size(); }
  // Treats both runs as one digit sequence: for "12.5", index 2 gives 5. The index must be below
  // size().
  int digitAt(std::size_t i) const {
    return (i < intDigits.size() ? intDigits[i] : fracDigits[i - intDigits.size()]) - '0';
  }
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view takeDigits(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < text.size() && isDigit(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

// Accepts the text only if every character is consumed. Without allowExponent, "1e3" stops at the
// 'e' and is refused by the final position check.
std::optional<DecimalText> splitDecimal(std::string_view text, bool allowExponent) {
  DecimalText d;
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    d.negative = text[pos] == '-';
    ++pos;
  }
  d.intDigits = takeDigits(text, pos);
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    d.fracDigits = takeDigits(text, pos);
  }
  // A lone sign or dot has no digits and is refused.
  if (d.intDigits.empty() && d.fracDigits.empty()) return std::nullopt;
  if (allowExponent && pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    bool negativeExponent = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      negativeExponent = text[pos] == '-';
      ++pos;
    }
    const std::string_view digits = takeDigits(text, pos);
    if (digits.empty()) return std::nullopt;
    long exponent = 0;
    for (char c : digits) {
      // Far beyond any representable result; the cap only keeps the arithmetic finite.
      if (exponent < 100000) exponent = exponent * 10 + (c - '0');
    }
    d.exponent = negativeExponent ? -exponent : exponent;
  }
  if (pos != text.size()) return std::nullopt;
  return d;
}

// Moves the decimal point instead of multiplying: "1.005" at scale 2 has digits 1005 and its point
// after 1 + 2 = 3 of them, so whole is 100, the rounding digit is 5 and the result is 101.
std::optional<std::int64_t> scaled(const DecimalText& d, int scale) {
  using Wide = unsigned __int128;
  constexpr Wide kMaxMagnitude = Wide{1} << 63;  // |INT64_MIN|
  const std::size_t n = d.size();
  // Number of digits left of the decimal point once the value is multiplied by 10^scale.
  const long point = static_cast<long>(d.intDigits.size()) + d.exponent + scale;

  Wide whole = 0;
  // Positions beyond the last digit count as zeros: "5" at scale 2 reads 5, 0, 0 and gives 500.
  for (long i = 0; i < point; ++i) {
    const int digit = static_cast<std::size_t>(i) < n ? d.digitAt(static_cast<std::size_t>(i)) : 0;
    if (whole == 0 && digit == 0) continue;
    whole = whole * 10 + static_cast<unsigned>(digit);
    // Checking after each digit keeps the next multiplication by ten well inside 128 bits. Exactly
    // 2^63 passes here because the negative range reaches it.
    if (whole > kMaxMagnitude) return std::nullopt;
  }

  int roundingDigit = 0;
  bool restNonZero = false;
  // A negative point means the scaled value is below 0.1, as for 1e-7 at scale 2, so the rounding
  // digit stays 0 and the result is 0.
  if (point >= 0) {
    const auto first = static_cast<std::size_t>(point);
    if (first < n) roundingDigit = d.digitAt(first);
    for (std::size_t i = first + 1; i < n && !restNonZero; ++i) restNonZero = d.digitAt(i) != 0;
  }
  // Halves go up, towards plus infinity: +0.5 rounds to 1, -0.5 rounds to 0.
  const bool roundAway =
      d.negative ? (roundingDigit > 5 || (roundingDigit == 5 && restNonZero)) : roundingDigit >= 5;
  const Wide magnitude = whole + (roundAway ? 1 : 0);

  if (d.negative) {
    if (magnitude > kMaxMagnitude) return std::nullopt;
    // 2^63 does not fit in the signed type, so it cannot be cast first and negated afterwards.
    if (magnitude == kMaxMagnitude) return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude >= kMaxMagnitude) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

}  // namespace

std::optional<std::int64_t> readDecimalScaled(std::string_view text, int scale) {
  const auto d = splitDecimal(text, false);
  if (!d) return std::nullopt;
  return scaled(*d, scale);
}

std::optional<std::int64_t> numberScaled(double value, int scale) {
  if (!std::isfinite(value)) return std::nullopt;
  const std::string text = jsNumberText(value);
  const auto d = splitDecimal(text, true);
  if (!d) return std::nullopt;
  return scaled(*d, scale);
}

std::string jsNumberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  // Negative zero also compares equal to 0, so it loses its sign here.
  if (value == 0) return "0";

  // Shortest round-trip digits, as d.ddde±x.
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  if (ec != std::errc{}) return "NaN";
  const std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  const std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  const int k = static_cast<int>(digits.size());
  // For 0.29 the scientific text is 2.9e-01: digits "29", k = 2 and n = -1 + 1 = 0.
  const int n = std::atoi(std::string(sci.substr(e + 1)).c_str()) + 1;  // value = 0.digits × 10^n

  std::string out = value < 0 ? "-" : "";
  // n is where the decimal point falls: 1500 has digits "15" and n = 4, so two zeros are appended.
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, static_cast<std::size_t>(n));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += n - 1 >= 0 ? '+' : '-';
    out += std::to_string(std::abs(n - 1));
  }
  return out;
}

std::string removeWhitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    // The length is in bytes, so a multi-byte space is skipped whole.
    const std::size_t skip = store::whitespaceLengthAt(text, pos);
    if (skip > 0) {
      pos += skip;
    } else {
      out.push_back(text[pos++]);
    }
  }
  return out;
}

}  // namespace qasirola::catalog
