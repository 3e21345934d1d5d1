/*
 * Spells an amount held in centimes as French or Arabic words. Both public functions first split
 * the amount into sign, dirhams and centimes with partsOf, then hand each number to the word
 * builder of their language. A builder cuts the number into groups of three digits (milliards,
 * millions, thousands, rest), spells each group that is not zero and joins them. The two languages
 * share only the split and the scale constants, since their plural and joining rules differ.
 */
#include "documents/amount_in_words.h"

#include <array>
#include <vector>

namespace qasirola::documents {

namespace {

// Whole dirhams and centimes of an amount, sign apart; unsigned so that no amount overflows.
struct Parts {
  bool negative = false;
  std::uint64_t dirhams = 0;
  std::uint64_t centimes = 0;
};

// Negation is done on the unsigned value, because the lowest int64 has no positive counterpart in
// its own type. The sign is kept apart so that -50, which has zero dirhams, still reads as
// negative.
Parts partsOf(std::int64_t amount) {
  const bool negative = amount < 0;
  const std::uint64_t magnitude =
      negative ? std::uint64_t(0) - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
  return {negative, magnitude / 100, magnitude % 100};
}

constexpr std::uint64_t THOUSAND = 1000;
constexpr std::uint64_t MILLION = 1000 * THOUSAND;
constexpr std::uint64_t MILLIARD = 1000 * MILLION;

// ---- French ----

constexpr std::array<std::string_view, 20> FR_UNITS = {
    "zéro", "un",       "deux",     "trois",  "quatre", "cinq",     "six",      "sept",      "huit",     "neuf",
    "dix",  "onze",     "douze",    "treize", "quatorze", "quinze", "seize",    "dix-sept",  "dix-huit", "dix-neuf"};
// Index 2..9; seventy and ninety are built on sixty and eighty.
constexpr std::array<std::string_view, 10> FR_TENS = {
    "", "", "vingt", "trente", "quarante", "cinquante", "soixante", "soixante", "quatre-vingt", "quatre-vingt"};

// Spells 0..99. For seventy and ninety the unit is raised by ten and looked up among 10..19: 75
// becomes t = 7, u = 15 and gives "soixante-quinze", and 90 becomes u = 10 and gives
// "quatre-vingt-dix".
std::string frTens(std::uint64_t n) {
  if (n < 20) return std::string(FR_UNITS[n]);
  const auto t = n / 10;
  auto u = n % 10;
  if (t == 7 || t == 9) u += 10;
  // Among the tens only a bare 80 takes the "s"; 81 to 99 fall through and use the table's
  // "quatre-vingt".
  if (u == 0) return t == 8 ? "quatre-vingts" : std::string(FR_TENS[t]);
  // 21 gives "vingt et un" and 71 "soixante et onze", while 81 and 91 take the hyphen below.
  if ((u == 1 || u == 11) && t != 8 && t != 9) return std::string(FR_TENS[t]) + " et " + std::string(FR_UNITS[u]);
  return std::string(FR_TENS[t]) + "-" + std::string(FR_UNITS[u]);
}

std::string frWords(std::uint64_t n);

// 1..999; an inner group is one followed by "mille", where cent and quatre-vingt stay invariable.
std::string frHundreds(std::uint64_t n, bool inner = false) {
  // The milliards group has no upper limit, unlike the others, which are cut by % 1000. It stays
  // far below a milliard for an int64 amount, so this call back into frWords goes one level deep.
  if (n >= 1000) return frWords(n);  // only for amounts beyond a thousand milliards
  const auto h = n / 100;
  const auto r = n % 100;
  std::string text;
  if (h > 0) {
    text = h == 1 ? "cent" : std::string(FR_UNITS[h]) + " cent";
    // 200 gives "deux cents", but 250 and the 200 of 200 000 keep "cent" without "s".
    if (h > 1 && r == 0 && !inner) text += "s";
  }
  if (r > 0) {
    if (h > 0) text += " ";
    text += inner && r == 80 ? "quatre-vingt" : frTens(r);
  }
  return text;
}

std::string frWords(std::uint64_t n) {
  // Zero has no group to spell and would otherwise give an empty text.
  if (n == 0) return "zéro";
  std::vector<std::string> parts;
  const auto milliards = n / MILLIARD;
  const auto millions = n / MILLION % 1000;
  const auto thousands = n / THOUSAND % 1000;
  const auto rest = n % 1000;
  if (milliards > 0) parts.push_back(frHundreds(milliards) + (milliards > 1 ? " milliards" : " milliard"));
  if (millions > 0) parts.push_back(frHundreds(millions) + (millions > 1 ? " millions" : " million"));
  // One thousand is "mille" alone, never "un mille"; one million and one milliard do keep their
  // "un".
  if (thousands > 0) parts.push_back(thousands == 1 ? "mille" : frHundreds(thousands, true) + " mille");
  if (rest > 0) parts.push_back(frHundreds(rest));
  std::string text;
  for (const auto& part : parts) {
    if (!text.empty()) text += " ";
    text += part;
  }
  return text;
}

// ---- Arabic ----

constexpr std::array<std::string_view, 20> AR_UNITS = {
    "",          "واحد",      "اثنان",      "ثلاثة",      "أربعة",     "خمسة",      "ستة",
    "سبعة",      "ثمانية",    "تسعة",       "عشرة",       "أحد عشر",   "اثنا عشر",  "ثلاثة عشر",
    "أربعة عشر", "خمسة عشر",  "ستة عشر",    "سبعة عشر",   "ثمانية عشر", "تسعة عشر"};
constexpr std::array<std::string_view, 10> AR_TENS = {
    "", "", "عشرون", "ثلاثون", "أربعون", "خمسون", "ستون", "سبعون", "ثمانون", "تسعون"};
constexpr std::array<std::string_view, 10> AR_HUNDREDS = {
    "", "مائة", "مائتان", "ثلاثمائة", "أربعمائة", "خمسمائة", "ستمائة", "سبعمائة", "ثمانمائة", "تسعمائة"};

// The conjunction is written against the word that follows it, so there is a space before it and
// none after.
std::string joinedWithAnd(const std::vector<std::string>& parts) {
  std::string text;
  for (const auto& part : parts) {
    if (!text.empty()) text += " و";
    text += part;
  }
  return text;
}

std::string arWords(std::uint64_t n);

// Spells 1..999 as hundreds, then the remainder. From 20 up the unit comes before the ten, so 125
// is built from the words for 100, 5 and 20. Zero gives an empty text, which callers avoid by
// skipping empty groups.
std::string arBelow1000(std::uint64_t n) {
  if (n >= 1000) return arWords(n);  // only for amounts beyond a thousand milliards
  std::vector<std::string> parts;
  if (n / 100 > 0) parts.emplace_back(AR_HUNDREDS[n / 100]);
  const auto r = n % 100;
  if (r > 0 && r < 20) {
    parts.emplace_back(AR_UNITS[r]);
  } else if (r >= 20) {
    const auto u = r % 10;
    parts.push_back(u > 0 ? std::string(AR_UNITS[u]) + " و" + std::string(AR_TENS[r / 10]) : std::string(AR_TENS[r / 10]));
  }
  return joinedWithAnd(parts);
}

// Counts a scale word: one and two are a single word without a numeral, 3 to 10 take the plural
// `few`, and from 11 up the singular `many` is used.
std::string arScale(std::uint64_t g, std::string_view one, std::string_view two, std::string_view few,
                    std::string_view many) {
  if (g == 1) return std::string(one);
  if (g == 2) return std::string(two);
  return arBelow1000(g) + " " + std::string(g <= 10 ? few : many);
}

std::string arWords(std::uint64_t n) {
  if (n == 0) return "صفر";
  std::vector<std::string> parts;
  const auto milliards = n / MILLIARD;
  const auto millions = n / MILLION % 1000;
  const auto thousands = n / THOUSAND % 1000;
  const auto rest = n % 1000;
  if (milliards > 0) parts.push_back(arScale(milliards, "مليار", "ملياران", "مليارات", "مليار"));
  if (millions > 0) parts.push_back(arScale(millions, "مليون", "مليونان", "ملايين", "مليون"));
  if (thousands > 0) parts.push_back(arScale(thousands, "ألف", "ألفان", "آلاف", "ألف"));
  if (rest > 0) parts.push_back(arBelow1000(rest));
  return joinedWithAnd(parts);
}

}  // namespace

// The unit names must be passed in the singular and form their plural with "s". The dirham part is
// written even when it is zero, so 50 gives "zéro dirham et cinquante centimes"; the centime part
// is dropped when zero.
std::string amountInWordsFr(std::int64_t centimes, std::string_view unit, std::string_view subUnit) {
  const auto parts = partsOf(centimes);
  std::string text = parts.negative ? "moins " : "";
  text += frWords(parts.dirhams) + " " + std::string(unit) + (parts.dirhams > 1 ? "s" : "");
  if (parts.centimes > 0) {
    text += " et " + frWords(parts.centimes) + " " + std::string(subUnit) + (parts.centimes > 1 ? "s" : "");
  }
  return text;
}

std::string amountInWordsAr(std::int64_t centimes) {
  const auto parts = partsOf(centimes);
  std::string text = parts.negative ? "ناقص " : "";
  text += arWords(parts.dirhams) + " درهم";
  if (parts.centimes > 0) text += " و" + arWords(parts.centimes) + " سنتيم";
  return text;
}

}  // namespace qasirola::documents
