/*
 * Checks amounts in words, in French and Arabic, against a second wording built here from plain
 * tables. The tables spell out 0 to 99, small helpers extend them to 1000 and add the currency
 * words, and a loop compares the result with the real functions for each whole amount in that
 * range. Above a thousand the helpers stop, so fixed examples take over for scale words, other
 * currency names and the ends of the 64-bit range. Inputs to the real functions are in centimes,
 * while the helpers take dirhams and centimes apart.
 */
#include "documents/amount_in_words.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>

namespace qasirola::documents {
namespace {

// The numbers below a hundred as a French speaker writes them, one ten per line.
const std::array<std::string, 100> FR = {
    "zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf",
    "dix", "onze", "douze", "treize", "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf",
    "vingt", "vingt et un", "vingt-deux", "vingt-trois", "vingt-quatre", "vingt-cinq", "vingt-six", "vingt-sept", "vingt-huit", "vingt-neuf",
    "trente", "trente et un", "trente-deux", "trente-trois", "trente-quatre", "trente-cinq", "trente-six", "trente-sept", "trente-huit", "trente-neuf",
    "quarante", "quarante et un", "quarante-deux", "quarante-trois", "quarante-quatre", "quarante-cinq", "quarante-six", "quarante-sept", "quarante-huit", "quarante-neuf",
    "cinquante", "cinquante et un", "cinquante-deux", "cinquante-trois", "cinquante-quatre", "cinquante-cinq", "cinquante-six", "cinquante-sept", "cinquante-huit", "cinquante-neuf",
    "soixante", "soixante et un", "soixante-deux", "soixante-trois", "soixante-quatre", "soixante-cinq", "soixante-six", "soixante-sept", "soixante-huit", "soixante-neuf",
    "soixante-dix", "soixante et onze", "soixante-douze", "soixante-treize", "soixante-quatorze", "soixante-quinze", "soixante-seize", "soixante-dix-sept", "soixante-dix-huit", "soixante-dix-neuf",
    "quatre-vingts", "quatre-vingt-un", "quatre-vingt-deux", "quatre-vingt-trois", "quatre-vingt-quatre", "quatre-vingt-cinq", "quatre-vingt-six", "quatre-vingt-sept", "quatre-vingt-huit", "quatre-vingt-neuf",
    "quatre-vingt-dix", "quatre-vingt-onze", "quatre-vingt-douze", "quatre-vingt-treize", "quatre-vingt-quatorze", "quatre-vingt-quinze", "quatre-vingt-seize", "quatre-vingt-dix-sept", "quatre-vingt-dix-huit", "quatre-vingt-dix-neuf",
};

// The same in Arabic, the unit before the ten.
const std::array<std::string, 100> AR = {
    "صفر", "واحد", "اثنان", "ثلاثة", "أربعة", "خمسة", "ستة", "سبعة", "ثمانية", "تسعة",
    "عشرة", "أحد عشر", "اثنا عشر", "ثلاثة عشر", "أربعة عشر", "خمسة عشر", "ستة عشر", "سبعة عشر", "ثمانية عشر", "تسعة عشر",
    "عشرون", "واحد وعشرون", "اثنان وعشرون", "ثلاثة وعشرون", "أربعة وعشرون", "خمسة وعشرون", "ستة وعشرون", "سبعة وعشرون", "ثمانية وعشرون", "تسعة وعشرون",
    "ثلاثون", "واحد وثلاثون", "اثنان وثلاثون", "ثلاثة وثلاثون", "أربعة وثلاثون", "خمسة وثلاثون", "ستة وثلاثون", "سبعة وثلاثون", "ثمانية وثلاثون", "تسعة وثلاثون",
    "أربعون", "واحد وأربعون", "اثنان وأربعون", "ثلاثة وأربعون", "أربعة وأربعون", "خمسة وأربعون", "ستة وأربعون", "سبعة وأربعون", "ثمانية وأربعون", "تسعة وأربعون",
    "خمسون", "واحد وخمسون", "اثنان وخمسون", "ثلاثة وخمسون", "أربعة وخمسون", "خمسة وخمسون", "ستة وخمسون", "سبعة وخمسون", "ثمانية وخمسون", "تسعة وخمسون",
    "ستون", "واحد وستون", "اثنان وستون", "ثلاثة وستون", "أربعة وستون", "خمسة وستون", "ستة وستون", "سبعة وستون", "ثمانية وستون", "تسعة وستون",
    "سبعون", "واحد وسبعون", "اثنان وسبعون", "ثلاثة وسبعون", "أربعة وسبعون", "خمسة وسبعون", "ستة وسبعون", "سبعة وسبعون", "ثمانية وسبعون", "تسعة وسبعون",
    "ثمانون", "واحد وثمانون", "اثنان وثمانون", "ثلاثة وثمانون", "أربعة وثمانون", "خمسة وثمانون", "ستة وثمانون", "سبعة وثمانون", "ثمانية وثمانون", "تسعة وثمانون",
    "تسعون", "واحد وتسعون", "اثنان وتسعون", "ثلاثة وتسعون", "أربعة وتسعون", "خمسة وتسعون", "ستة وتسعون", "سبعة وتسعون", "ثمانية وتسعون", "تسعة وتسعون",
};

// Indexed by the hundreds digit. Arabic fuses three to nine hundred into one word and has a dual
// for two hundred, so these are listed rather than composed as in French. Slot 0 only keeps the
// index aligned: arabic() answers from AR below a hundred and never reads it.
const std::array<std::string, 10> AR_HUNDREDS = {
    "", "مائة", "مائتان", "ثلاثمائة", "أربعمائة", "خمسمائة", "ستمائة", "سبعمائة", "ثمانمائة", "تسعمائة"};

// 0..1000 in French: "cent" takes an "s" only when it ends the number and is multiplied.
std::string french(int n) {
  // Must come before the division: 1000 would give h = 10 and come out as "dix cents".
  if (n == 1000) return "mille";
  if (n < 100) return FR[n];
  const int h = n / 100, r = n % 100;
  // One hundred has no multiplier in French: 180 is "cent quatre-vingts", not "un cent".
  const std::string cent = h == 1 ? "cent" : FR[h] + " cent";
  // 100 gives "cent", 200 gives "deux cents", and 201 gives "deux cent un" because the remainder
  // takes away the "s".
  return r == 0 ? cent + (h > 1 ? "s" : "") : cent + " " + FR[r];
}

std::string arabic(int n) {
  // Without this early return h would be 10, one past the last slot of AR_HUNDREDS.
  if (n == 1000) return "ألف";
  if (n < 100) return AR[n];
  const int h = n / 100, r = n % 100;
  // The Arabic "and" is a letter written against the next word, hence a space before it and none
  // after. 123 is the word for 100, the joiner, then AR[23], which already has its unit before its
  // ten.
  return r == 0 ? AR_HUNDREDS[h] : AR_HUNDREDS[h] + " و" + AR[r];
}

// French uses the singular for both 0 and 1 ("zéro dirham", "un dirham") and the plural from 2.
// Centimes must stay within 0 to 99, since they index FR directly, and zero centimes are left out
// of the text.
std::string frenchAmount(int dirhams, int centimes) {
  std::string text = french(dirhams) + " dirham" + (dirhams > 1 ? "s" : "");
  if (centimes > 0) text += " et " + FR[centimes] + " centime" + (centimes > 1 ? "s" : "");
  return text;
}

// Unlike the French helper, both unit words keep one form whatever the count, so no case depends
// on the number. The limits on centimes are the same.
std::string arabicAmount(int dirhams, int centimes) {
  std::string text = arabic(dirhams) + " درهم";
  if (centimes > 0) text += " و" + AR[centimes] + " سنتيم";
  return text;
}

// Every whole amount up to a thousand dirhams, then each with a different number of centimes (37
// and 100 share no factor, so every count of centimes comes up), and the same amounts owed.
TEST(AmountInWords, EveryAmountUpToAThousandDirhamsInBothLanguages) {
  for (int d = 0; d <= 1000; ++d) {
    // d = 3 gives 111 % 100 = 11, so that round also tests 311 centimes. When d is a multiple of
    // 100, c is 0 and the second pair of checks repeats the first.
    const int c = d * 37 % 100;
    const std::int64_t whole = d * 100, cents = whole + c;
    // ASSERT stops at the first mismatch; with EXPECT one wrong word could print thousands of
    // failures.
    ASSERT_EQ(amountInWordsFr(whole), frenchAmount(d, 0)) << d;
    ASSERT_EQ(amountInWordsAr(whole), arabicAmount(d, 0)) << d;
    ASSERT_EQ(amountInWordsFr(cents), frenchAmount(d, c)) << cents;
    ASSERT_EQ(amountInWordsAr(cents), arabicAmount(d, c)) << cents;
    // Zero has no negative form, so d = 0 is left out: -0 is 0 and would be worded without the
    // minus word.
    if (cents > 0) {
      // A negative amount is the positive wording behind one prefix, which covers the dirhams and
      // centimes together.
      ASSERT_EQ(amountInWordsFr(-cents), "moins " + frenchAmount(d, c)) << -cents;
      ASSERT_EQ(amountInWordsAr(-cents), "ناقص " + arabicAmount(d, c)) << -cents;
    }
  }
}

TEST(AmountInWords, TheWrittenExamples) {
  // Amounts are in centimes: 18050 is 180 dirhams and 50 centimes, and 8000000 is 80 000 dirhams.
  // The pairs 8000000 and 8100, or 20000 and 20000000, show the same number word with and without
  // its plural "s".
  const struct {
    std::int64_t centimes;
    const char* french;
  } frenchCases[] = {
      {2100, "vingt et un dirhams"},
      {18050, "cent quatre-vingts dirhams et cinquante centimes"},
      {8000000, "quatre-vingt mille dirhams"},
      {100000000, "un million dirhams"},
      {123456789, "un million deux cent trente-quatre mille cinq cent soixante-sept dirhams et quatre-vingt-neuf centimes"},
      {0, "zéro dirham"},
      {1, "zéro dirham et un centime"},
      {100, "un dirham"},
      {7100, "soixante et onze dirhams"},
      {8100, "quatre-vingt-un dirhams"},
      {20000, "deux cents dirhams"},
      {20000000, "deux cent mille dirhams"},
  };
  for (const auto& c : frenchCases) EXPECT_EQ(amountInWordsFr(c.centimes), c.french) << c.centimes;

  // 200000 centimes are 2000 dirhams, where the dual of "thousand" stands alone with no number
  // before it. In 1250 and 123456789 the joiner links each group to the one before, centimes
  // included.
  const struct {
    std::int64_t centimes;
    const char* arabic;
  } arabicCases[] = {
      {2100, "واحد وعشرون درهم"},
      {200000, "ألفان درهم"},
      {1250, "اثنا عشر درهم وخمسون سنتيم"},
      {123456789, "مليون ومائتان وأربعة وثلاثون ألف وخمسمائة وسبعة وستون درهم وتسعة وثمانون سنتيم"},
      {0, "صفر درهم"},
      {100, "واحد درهم"},
  };
  for (const auto& c : arabicCases) EXPECT_EQ(amountInWordsAr(c.centimes), c.arabic) << c.centimes;
}

// Thousands, millions and milliards: the plural "s" of French and the one, two, few and many forms
// of Arabic; cent and quatre-vingt stay bare before "mille" only.
TEST(AmountInWords, ScaleWords) {
  // Each row gives whole dirhams and the number words alone. 80080 shows both French forms at
  // once: bare before "mille", with "s" at the end. Arabic takes the plural scale word for 3 to 10
  // and the singular from 11, so 10000 and 11000 sit on either side of that change.
  const struct {
    std::int64_t dirhams;
    const char* french;
    const char* arabic;
  } cases[] = {
      {1001, "mille un", "ألف وواحد"},
      {2000, "deux mille", "ألفان"},
      {3000, "trois mille", "ثلاثة آلاف"},
      {10000, "dix mille", "عشرة آلاف"},
      {11000, "onze mille", "أحد عشر ألف"},
      {21000, "vingt et un mille", "واحد وعشرون ألف"},
      {71000, "soixante et onze mille", "واحد وسبعون ألف"},
      {80080, "quatre-vingt mille quatre-vingts", "ثمانون ألف وثمانون"},
      {100000, "cent mille", "مائة ألف"},
      {280000, "deux cent quatre-vingt mille", "مائتان وثمانون ألف"},
      {300200, "trois cent mille deux cents", "ثلاثمائة ألف ومائتان"},
      {2000000, "deux millions", "مليونان"},
      {5000000, "cinq millions", "خمسة ملايين"},
      {20000000, "vingt millions", "عشرون مليون"},
      {80000000, "quatre-vingts millions", "ثمانون مليون"},
      {200000000, "deux cents millions", "مائتان مليون"},
      {1000000000, "un milliard", "مليار"},
      {2000000000, "deux milliards", "ملياران"},
      {7000000000, "sept milliards", "سبعة مليارات"},
      {1001001001, "un milliard un million mille un", "مليار ومليون وألف وواحد"},
      {10000000000, "dix milliards", "عشرة مليارات"},
  };
  for (const auto& c : cases) {
    // The table is in dirhams, so × 100 turns it into centimes. All rows are above 1, which lets
    // the plural "dirhams" be fixed here.
    EXPECT_EQ(amountInWordsFr(c.dirhams * 100), std::string(c.french) + " dirhams") << c.dirhams;
    EXPECT_EQ(amountInWordsAr(c.dirhams * 100), std::string(c.arabic) + " درهم") << c.dirhams;
  }
}

// The unit names are optional arguments, given in the singular; French adds the "s" itself, as 250
// shows. For -5 the minus word must survive although the whole part is zero. INT64_MIN has no
// positive counterpart in 64 bits, so a plain negation would overflow.
TEST(AmountInWords, OtherUnitsAndExtremeAmounts) {
  EXPECT_EQ(amountInWordsFr(101, "euro", "cent"), "un euro et un cent");
  EXPECT_EQ(amountInWordsFr(250, "euro", "cent"), "deux euros et cinquante cents");
  EXPECT_EQ(amountInWordsFr(-5), "moins zéro dirham et cinq centimes");
  EXPECT_EQ(amountInWordsAr(-5), "ناقص صفر درهم وخمسة سنتيم");
  // Far beyond any real amount, the words still come out whole.
  EXPECT_EQ(amountInWordsFr(INT64_MIN).rfind("moins ", 0), 0u);
  // INT64_MAX ends in 07, so seven centimes remain and their unit word has to appear.
  EXPECT_EQ(amountInWordsAr(INT64_MAX).find("سنتيم") != std::string::npos, true);
}

}  // namespace
}  // namespace qasirola::documents
