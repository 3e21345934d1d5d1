#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "store/text.h"

namespace qasirola::store {
namespace {

TEST(TrimText, DropsEveryKindOfSpaceAtBothEndsOnly) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"", ""},
      {" \t\r\n\v\f", ""},
      {"  a b  ", "a b"},
      {"\u00a0 a\u00a0b\u202f ", "a\u00a0b"},  // no-break spaces inside stay
      {"\u1680\u2000\u200a\u2028\u2029\u205f\u3000\ufeffx\u2009", "x"},
      // direction marks and the zero-width space are not white space
      {"\u200f12\u200e", "\u200f12\u200e"},
      {"\u200bx", "\u200bx"},
      // letters whose UTF-8 shares bytes with a space stay whole
      {"\u2030 \u00a1", "\u2030 \u00a1"},  // E2 80 B0, C2 A1
      {"\u0627\u0644\u0633\u0644\u0627\u0645 ", "\u0627\u0644\u0633\u0644\u0627\u0645"},
      // a cut-off sequence at the end is kept, not read past
      {"a\xE2\x80", "a\xE2\x80"},
      {"a\xC2", "a\xC2"},
  };
  for (const auto& c : cases) EXPECT_EQ(trimText(c.text), c.expected) << c.text;
}

TEST(TrimText, MeasuresEachSpaceInBytes) {
  EXPECT_EQ(whitespaceLengthAt(" x", 0), 1u);
  EXPECT_EQ(whitespaceLengthAt("x\u00a0", 1), 2u);
  EXPECT_EQ(whitespaceLengthAt("\u3000", 0), 3u);
  EXPECT_EQ(whitespaceLengthAt("x", 0), 0u);
  EXPECT_EQ(whitespaceLengthAt("\xE2\x80", 0), 0u);
}

TEST(HexText, WritesLowerCaseDigitsAndIdentifiers) {
  EXPECT_EQ(toHex({}), "");
  const std::array<std::uint8_t, 4> bytes{0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(toHex(bytes), "000fa0ff");

  std::array<std::uint8_t, 16> id{};
  for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>(i * 17);
  EXPECT_EQ(uuidText(id), "00112233-4455-6677-8899-aabbccddeeff");
}

TEST(PercentText, WritesBasisPointsAsAPlainNumber) {
  const struct {
    std::int64_t basisPoints;
    std::string expected;
  } cases[] = {
      {500, "5"}, {1250, "12.5"}, {1234, "12.34"}, {5, "0.05"}, {0, "0"}, {-5, "-0.05"},
      {std::numeric_limits<std::int64_t>::min(), "-92233720368547758.08"},
  };
  for (const auto& c : cases) EXPECT_EQ(percentText(c.basisPoints), c.expected) << c.basisPoints;
}

}  // namespace
}  // namespace qasirola::store
