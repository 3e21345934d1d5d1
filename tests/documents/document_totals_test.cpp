/*
 * Checks the arithmetic that turns typed lines into amounts, with no database or fixture.
 * lineAmounts works out one line: quantity, gross, discount, then tax on what is left, rounding
 * half up at each step. computeDocumentTotals does this for a list and sums the results. A flag
 * says whether tax is already inside the price or comes on top, and the same lines are run both
 * ways. A value out of range is refused with a message naming the line, or the document when the
 * sum is too large.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/document_totals.h"
#include "support/refusal.h"

namespace qasirola::documents {
namespace {

using qasirola::testing::refusal;
using Json = nlohmann::json;

// The values stay raw JSON because text, whole numbers, decimals and null are all tried. A null
// discount or tax rate counts as 0, while a null quantity or price is refused.
DocumentLineInput line(Json qty, Json unitPrice, Json discountBp = nullptr, Json taxRate = nullptr,
                       std::string name = "Article") {
  return {.name = std::move(name), .qty = std::move(qty), .unitPrice = std::move(unitPrice),
          .discountBp = std::move(discountBp), .taxRate = std::move(taxRate)};
}

TEST(DocumentTotals, EachLineIsReadExactlyAndRoundedHalfUp) {
  struct Case {
    const char* what;
    DocumentLineInput line;
    bool pricesIncludeTax;
    // Quantities are in thousandths and amounts in centimes. Rates are in hundredths of a percent,
    // so 2000 is 20 % and 10000 is the whole.
    std::int64_t qtyMilli, gross, discountBp, discount, taxRate, tax, total;
  };
  // Order matters in the 10 % off row: 3 × 999 = 2997, the discount of 299.7 becomes 300, 20 % of
  // the remaining 2697 is 539.4, kept as 539, and the total is 3236. Tax inside a price is amount
  // × rate / (10000 + rate): in the last row 1900 × 1000 / 11000 = 172.7, so 173. A discount is
  // clamped to 0–10000; a negative tax rate is raised to 0, but one above 10000 is refused.
  const Case cases[] = {
      {"1,5 × 10,00", line("1,5", 1000), true, 1500, 1500, 0, 0, 0, 0, 1500},
      {"a point and blanks", line(" 1.5 ", 1000), true, 1500, 1500, 0, 0, 0, 0, 1500},
      {"a number", line(1.5, 1000), true, 1500, 1500, 0, 0, 0, 0, 1500},
      {"0,0004 is no thousandth", line("0,0004", 1000), true, 0, 0, 0, 0, 0, 0, 0},
      // Through a double 0.5005 × 1000 is 500.4999…; read as typed it is a half, which goes up.
      {"0.5005 as a number", line(0.5005, 1000), true, 501, 501, 0, 0, 0, 0, 501},
      {"1,0005 as text", line("1,0005", 1000), true, 1001, 1001, 0, 0, 0, 0, 1001},
      {"half a centime of gross", line("0,5", 1), true, 500, 1, 0, 0, 0, 0, 1},
      {"tax inside 120,00 @ 20 %", line(1, 12000, nullptr, 2000), true, 1000, 12000, 0, 0, 2000, 2000, 12000},
      {"tax on top of 120,00 @ 20 %", line(1, 12000, nullptr, 2000), false, 1000, 12000, 0, 0, 2000, 2400, 14400},
      {"discount 150 % is 100 %", line(2, 1000, 15000, 2000), true, 2000, 2000, 10000, 2000, 2000, 0, 0},
      {"negative discount is none", line(2, 1000, -500), true, 2000, 2000, 0, 0, 0, 0, 2000},
      {"negative tax rate is none", line(1, 1000, nullptr, -2000), false, 1000, 1000, 0, 0, 0, 0, 1000},
      {"10 % off then 20 % on top", line(3, 999, 1000, 2000), false, 3000, 2997, 1000, 300, 2000, 539, 3236},
      {"a whole number sent as 12.0", line(2, 1000.0, 500.0, 1000.0), true, 2000, 2000, 500, 100, 1000, 173, 1900},
  };
  for (const auto& c : cases) {
    const auto a = lineAmounts(c.line, "Article", 1, c.pricesIncludeTax);
    EXPECT_EQ(a.qtyMilli, c.qtyMilli) << c.what;
    EXPECT_EQ(a.gross, c.gross) << c.what;
    EXPECT_EQ(a.discountBp, c.discountBp) << c.what;
    EXPECT_EQ(a.discount, c.discount) << c.what;
    // Net is what remains after the discount in both modes, so when prices include tax it still
    // contains the tax.
    EXPECT_EQ(a.net, c.gross - c.discount) << c.what;
    EXPECT_EQ(a.taxRate, c.taxRate) << c.what;
    EXPECT_EQ(a.tax, c.tax) << c.what;
    EXPECT_EQ(a.total, c.total) << c.what;
  }
}

TEST(DocumentTotals, TheDocumentSumsItsNamedLinesAndKeepsTheirPlaces) {
  const std::vector<DocumentLineInput> lines = {
      line("2", 6000, nullptr, 2000, "Chaise"),
      line("", "", nullptr, nullptr, "   "),  // a blank line of the editor: not judged, not counted
      line("1", 5000, 1000, 1000, "Table"),
  };
  const auto included = computeDocumentTotals(lines, true);
  ASSERT_EQ(included.lines.size(), 2u);
  // Positions are places in the input: skipping the blank second line leaves a gap, and the third
  // line keeps 3.
  EXPECT_EQ(included.lines[0].position, 1);
  EXPECT_EQ(included.lines[1].position, 3);
  EXPECT_EQ(included.discount, 500);
  // Tax is rounded per line and then summed: 12000 × 2000 / 12000 = 2000, and 4500 × 1000 / 11000
  // = 409.09, so 409.
  EXPECT_EQ(included.tax, 2000 + 409);
  EXPECT_EQ(included.total, 12000 + 4500);
  EXPECT_EQ(included.subtotal, included.total - included.tax);
  EXPECT_TRUE(included.pricesIncludeTax);

  const auto excluded = computeDocumentTotals(lines, false);
  // With tax on top, 20 % of 12000 and 10 % of 4500 are added, and the subtotal is the plain sum
  // after discount, 16500.
  EXPECT_EQ(excluded.tax, 2400 + 450);
  EXPECT_EQ(excluded.total, 14400 + 4950);
  EXPECT_EQ(excluded.subtotal, 12000 + 4500);
  EXPECT_FALSE(excluded.pricesIncludeTax);
}

TEST(DocumentTotals, ANumberOutOfItsRangeIsRefusedNamingTheLine) {
  // One more than a signed 64-bit integer holds. Read as signed it would turn negative, and a
  // negative discount counts as none, so it has to be refused before any conversion.
  const Json HUGE_WHOLE = Json(std::uint64_t{1} << 63);
  struct Case {
    DocumentLineInput line;
    const char* message;
  };
  // A quantity of 1000000 is accepted and fails on the amount, while 1000000,001 fails on the
  // quantity itself. Text is read for quantities but refused for prices and discounts. In
  // thousandths, the largest product here is 10^9 × 10^12 = 10^21, more than 64 bits hold, so a
  // plain multiplication would overflow before the limit could be checked.
  const Case cases[] = {
      {line("abc", 100), "كمية غير صالحة في «Vis»."},
      {line("", 100), "كمية غير صالحة في «Vis»."},
      {line("0", 100), "كمية غير صالحة في «Vis»."},
      {line("-0,5", 100), "كمية غير صالحة في «Vis»."},
      {line(0, 100), "كمية غير صالحة في «Vis»."},
      {line("1 000", 100), "كمية غير صالحة في «Vis»."},
      {line("1000000,001", 100), "كمية غير صالحة في «Vis»."},
      {line(1e7, 100), "كمية غير صالحة في «Vis»."},
      {line(nullptr, 100), "كمية غير صالحة في «Vis»."},
      {line(true, 100), "كمية غير صالحة في «Vis»."},
      {line(1, 10.5), "ثمن غير صالح في «Vis»."},
      {line(1, -1), "ثمن غير صالح في «Vis»."},
      {line(1, "100"), "ثمن غير صالح في «Vis»."},
      {line(1, nullptr), "ثمن غير صالح في «Vis»."},
      {line(1, HUGE_WHOLE), "ثمن غير صالح في «Vis»."},
      {line(1, 100, 0.5), "خصم غير صالح في «Vis»."},
      {line(1, 100, "10"), "خصم غير صالح في «Vis»."},
      {line(1, 100, HUGE_WHOLE), "خصم غير صالح في «Vis»."},
      {line(1, 100, nullptr, 10001), "نسبة الضريبة غير صالحة في «Vis»."},
      {line(1, 100, nullptr, 20.5), "نسبة الضريبة غير صالحة في «Vis»."},
      // A million units at the highest price would be far beyond any amount the shop keeps.
      {line(1000000, 1'000'000'000'000), "مبلغ السطر كبير جداً في «Vis»."},
      {line(1, 1'000'000'000'000, nullptr, 10000), "مبلغ السطر كبير جداً في «Vis»."},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(refusal([&] { lineAmounts(c.line, "Vis", 1, false); }).what(), c.message) << c.line.qty.dump()
                                                                                           << " " << c.line.unitPrice.dump();
  }
  // Each line passes alone at 10^12, so the refusal comes from their sum and names the document
  // instead of a line.
  const std::vector<DocumentLineInput> twoLarge(2, line(1, 1'000'000'000'000));
  EXPECT_STREQ(refusal([&] { computeDocumentTotals(twoLarge, true); }).what(), "مجموع الوثيقة كبير جداً.");
}

}  // namespace
}  // namespace qasirola::documents
