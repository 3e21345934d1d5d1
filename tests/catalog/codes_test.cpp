#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/code_candidates.h"
#include "catalog/ean13.h"

namespace qasirola::catalog {
namespace {

using Candidates = std::vector<std::string>;

TEST(CodeCandidates, CleanedTextThenAsciiDigitsThenFrenchDigitRow) {
  struct Case {
    const char* code;
    Candidates expected;
  };
  const Case cases[] = {
      {"6111234567890", {"6111234567890"}},
      // Direction marks copied along with a code, and spaces around it.
      {" \u200e\u202b6111234567890\u202c\u200f ", {"6111234567890"}},
      {"\u0666\u0661\u0661\u0661\u0662\u0663", {"\u0666\u0661\u0661\u0661\u0662\u0663", "611123"}},
      {"\u06f6\u06f1\u06f1\u06f1\u06f2\u06f3", {"\u06f6\u06f1\u06f1\u06f1\u06f2\u06f3", "611123"}},
      // A scanner typing on an AZERTY layout without Shift.
      {"à&é\"'(-è_ç", {"à&é\"'(-è_ç", "0123456789"}},
      {"ABé-12", {"ABé-12", "AB2612"}},
      // The digit-row reading only counts when it gives letters and digits alone.
      {"é 1", {"é 1"}},
      {"SKU/(1)", {"SKU/(1)"}},
      {"  \u200e ", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(codeCandidates(c.code), c.expected) << c.code;
}

TEST(CodeCandidates, DisplayCodeIsTheLastCandidate) {
  EXPECT_EQ(displayCode("\u0661\u0662\u0663"), "123");
  EXPECT_EQ(displayCode("&é\""), "123");
  EXPECT_EQ(displayCode(" AB-1 "), "AB61");
  EXPECT_EQ(displayCode(" \u200f "), "\u200f");
}

TEST(Ean13, CheckDigitAndInStoreCodes) {
  EXPECT_EQ(ean13CheckDigit("400638133393"), '1');
  EXPECT_EQ(ean13CheckDigit("611100000000"), '7');
  EXPECT_EQ(ean13CheckDigit("000000000000"), '0');

  // "2" and the last eleven digits of the clock in milliseconds, zero-padded.
  EXPECT_EQ(generateStoreBarcode(1'767'225'600'123).substr(0, 12), "267225600123");
  EXPECT_EQ(generateStoreBarcode(42).substr(0, 12), "200000000042");
  for (const std::int64_t ms : {std::int64_t{1'767'225'600'123}, std::int64_t{42}, std::int64_t{99'999'999'999'999}}) {
    const auto code = generateStoreBarcode(ms);
    ASSERT_EQ(code.size(), 13u);
    EXPECT_EQ(code[12], ean13CheckDigit(code.substr(0, 12))) << code;
  }
  const auto now = generateStoreBarcode();
  EXPECT_EQ(now.size(), 13u);
  EXPECT_EQ(now[0], '2');
}

}  // namespace
}  // namespace qasirola::catalog
