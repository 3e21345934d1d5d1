/*
 * Pins down how decimal text and doubles become scaled 64-bit integers. The expected results treat
 * a double as its shortest decimal text, not as its binary value. Text that is not a plain
 * decimal, or a result that does not fit, gives no value.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "catalog/decimal.h"

namespace qasirola::catalog {
namespace {

TEST(JsNumberText, MatchesWhatAJavaScriptEngineWrites) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},
      {0.30000000000000004, "0.30000000000000004"},
      {1.005, "1.005"},
      {100, "100"},
      {-0.0, "0"},
      {123.456, "123.456"},
      {1e20, "100000000000000000000"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e21, "1e+21"},
      {-0.000001, "-0.000001"},
      {1e-7, "1e-7"},
      {-1.5e-7, "-1.5e-7"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(jsNumberText(c.value), c.text);
}

TEST(ReadDecimalScaled, ReadsOnlyWholePlainDecimals) {
  EXPECT_EQ(readDecimalScaled("12.345", 3), 12345);
  // An exact half rounds towards positive infinity: 12345.5 becomes 12346, but -12345.5 on the
  // next line becomes -12345.
  EXPECT_EQ(readDecimalScaled("12.3455", 3), 12346);
  EXPECT_EQ(readDecimalScaled("-12.3455", 3), -12345);
  EXPECT_EQ(readDecimalScaled("-12.34551", 3), -12346);
  EXPECT_EQ(readDecimalScaled("000000000000000000000000012", 2), 1200);
  EXPECT_EQ(readDecimalScaled("0.0000000000000000000000000051", 0), 0);
  EXPECT_EQ(readDecimalScaled("9223372036854775807", 0), std::numeric_limits<std::int64_t>::max());
  // The half rounds up past the 64-bit maximum, so there is no value; below, it rounds up to the
  // minimum, which fits.
  EXPECT_EQ(readDecimalScaled("9223372036854775807.5", 0), std::nullopt);
  EXPECT_EQ(readDecimalScaled("-9223372036854775808.5", 0), std::numeric_limits<std::int64_t>::min());
  for (const char* bad : {"", "+", ".", "1e2", " 1", "1 ", "--1", "1..2", "١٢"}) {
    EXPECT_EQ(readDecimalScaled(bad, 2), std::nullopt) << bad;
  }
}

TEST(NumberScaled, ReadsTheShortestDecimalOfTheNumber) {
  // The double nearest 1.005 lies slightly below it, so plain multiplication by 100 would round to
  // 100; the text gives 100.5 and so 101.
  EXPECT_EQ(numberScaled(1.005, 2), 101);
  EXPECT_EQ(numberScaled(2.5e-3, 3), 3);
  EXPECT_EQ(numberScaled(1e15, 2), 100000000000000000);
  EXPECT_EQ(numberScaled(1e17, 2), std::nullopt);
}

TEST(Whitespace, CoversNoBreakAndUnicodeSpaces) {
  EXPECT_EQ(removeWhitespace("1\u00a02\u202f3\u2009 4\t5\u3000"), "12345");
  // The euro sign shares its first UTF-8 byte with several Unicode spaces, so it must survive
  // whole.
  EXPECT_EQ(removeWhitespace("\xE2\x82\xAC 5"), "\xE2\x82\xAC" "5");
}

}  // namespace
}  // namespace qasirola::catalog
