// Checks the money, tax and format helpers against the shared vectors (the screens run the same
// file against their display copy), then the properties and limits a table cannot show.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "access/permissions.h"
#include "catalog/formats.h"
#include "catalog/labels.h"
#include "catalog/money.h"
#include "store/clock.h"

namespace qasirola::catalog {
namespace {

using nlohmann::json;

// The file is parsed once, on the first call, and shared by the tests after that. A missing or
// malformed file makes json::parse throw, so the calling test fails instead of running with no
// vectors.
const json& vectors() {
  static const json all = [] {
    std::ifstream in(QASIROLA_VECTORS_DIR "/money.json");
    return json::parse(in);
  }();
  return all;
}

// An absent operation throws from at(). An empty list would let the caller's loop pass without
// checking anything, hence the expectation; it is not an ASSERT because those need a function
// returning void.
const json& cases(const std::string& operation) {
  const json& list = vectors().at(operation);
  EXPECT_FALSE(list.empty()) << operation;
  return list;
}

// A null in the vectors stands for text that cannot be read, which is different from an expected
// 0.
std::optional<std::int64_t> optionalInt(const json& value) {
  if (value.is_null()) return std::nullopt;
  return value.get<std::int64_t>();
}

TEST(MoneyVectors, FileCoversExactlyTheCheckedOperations) {
  // The comparison works both ways: an operation added to the file without a check here fails, and
  // so does one listed here but gone from the file. The list must therefore change together with
  // the tests below.
  const std::set<std::string> checked{
      "timeZone",      "parseAmount",      "toCentimes",     "amountInputText", "formatMoney",
      "parseRate",     "parseQtyMilli",    "rateOf",         "includedTax",     "taxOn",
      "allocateByWeight", "formatQtyMilli", "formatRate",    "formatDateTime",  "formatRelative",
      "escapeHtml",    "paymentMethodLabel", "roleLabel"};
  std::set<std::string> inFile;
  for (const auto& [key, value] : vectors().items()) inFile.insert(key);
  EXPECT_EQ(inFile, checked);
  // This has to stop the test when TZ is unset, because the next line builds a string from the
  // pointer. The process must run in the zone the file names.
  ASSERT_NE(std::getenv("TZ"), nullptr);
  EXPECT_EQ(vectors().at("timeZone").get<std::string>(), std::getenv("TZ"));
}

TEST(MoneyVectors, ReadingAmountsRatesAndQuantities) {
  for (const json& c : cases("parseAmount")) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(parseAmount(c.at("input").get<std::string>()), c.at("expected").get<std::int64_t>());
  }
  for (const json& c : cases("toCentimes")) {
    SCOPED_TRACE(c.dump());
    // The JSON value itself is passed, so its type reaches toCentimes, whereas parseAmount above
    // takes text only.
    EXPECT_EQ(toCentimes(c.at("input")), c.at("expected").get<std::int64_t>());
  }
  for (const json& c : cases("parseRate")) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(parseRate(c.at("input").get<std::string>()), optionalInt(c.at("expected")));
  }
  for (const json& c : cases("parseQtyMilli")) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(parseQtyMilli(c.at("input").get<std::string>()), optionalInt(c.at("expected")));
  }
}

TEST(MoneyVectors, WritingAmountsRatesAndQuantities) {
  for (const json& c : cases("amountInputText")) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(amountInputText(c.at("input").get<std::int64_t>()), c.at("expected").get<std::string>());
  }
  for (const json& c : cases("formatMoney")) {
    SCOPED_TRACE(c.dump());
    // A vector that names no currency is checked with DH.
    const std::string currency = c.value("currency", "DH");
    EXPECT_EQ(formatMoney(c.at("input"), currency), c.at("expected").get<std::string>());
    // Whole amounts go through both the JSON and the 64-bit integer form of formatMoney, which
    // must write the same text.
    if (c.at("input").is_number_integer()) {
      EXPECT_EQ(formatMoney(c.at("input").get<std::int64_t>(), currency), c.at("expected").get<std::string>());
    }
  }
  for (const json& c : cases("formatQtyMilli")) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(formatQtyMilli(c.at("input").get<std::int64_t>()), c.at("expected").get<std::string>());
  }
  for (const json& c : cases("formatRate")) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(formatRate(c.at("input").get<std::int64_t>()), c.at("expected").get<std::string>());
  }
}

TEST(MoneyVectors, TaxAndAllocation) {
  for (const json& c : cases("rateOf")) {
    SCOPED_TRACE(c.dump());
    // Rates are in basis points, so 10000 is 100 %.
    EXPECT_EQ(rateOf(c.at("amount").get<std::int64_t>(), c.at("bp").get<std::int64_t>()),
              c.at("expected").get<std::int64_t>());
  }
  for (const json& c : cases("includedTax")) {
    SCOPED_TRACE(c.dump());
    // The amount already contains the tax, so the divisor is 10000 + bp: 1200 at 2000 bp holds
    // 1200 × 2000 / 12000 = 200.
    EXPECT_EQ(includedTax(c.at("amount").get<std::int64_t>(), c.at("bp").get<std::int64_t>()),
              c.at("expected").get<std::int64_t>());
  }
  for (const json& c : cases("taxOn")) {
    SCOPED_TRACE(c.dump());
    const TaxedAmount taxed =
        taxOn(c.at("net").get<std::int64_t>(), c.at("bp").get<std::int64_t>(), c.at("pricesIncludeTax").get<bool>());
    EXPECT_EQ(taxed.tax, c.at("expected").at("tax").get<std::int64_t>());
    EXPECT_EQ(taxed.total, c.at("expected").at("total").get<std::int64_t>());
  }
  for (const json& c : cases("allocateByWeight")) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(allocateByWeight(c.at("total").get<std::int64_t>(), c.at("weights").get<std::vector<std::int64_t>>()),
              c.at("expected").get<std::vector<std::int64_t>>());
  }
}

TEST(MoneyVectors, DatesEscapingAndLabels) {
  for (const json& c : cases("formatDateTime")) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(formatDateTime(c.at("input").get<std::string>()), c.at("expected").get<std::string>());
  }
  for (const json& c : cases("formatRelative")) {
    SCOPED_TRACE(c.dump());
    // The reference time comes from the vector, so the expected text does not depend on when the
    // test runs.
    const auto now = store::parseIso(c.at("now").get<std::string>());
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(formatRelative(c.at("input").get<std::string>(), now), c.at("expected").get<std::string>());
  }
  for (const json& c : cases("escapeHtml")) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(escapeHtml(c.at("input")), c.at("expected").get<std::string>());
  }
  for (const json& c : cases("paymentMethodLabel")) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(paymentMethodLabel(c.at("input").get<std::string>()), c.at("expected").get<std::string>());
  }
  for (const json& c : cases("roleLabel")) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(access::roleLabel(c.at("input").get<std::string>()), c.at("expected").get<std::string>());
  }
}

TEST(AllocateByWeight, NeverLosesOrCreatesACentime) {
  // The fixed seed repeats the same rounds with the same standard library, so a failure can be
  // reproduced.
  std::mt19937_64 rng(20260131);
  const auto pick = [&](std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
  };
  for (int round = 0; round < 5000; ++round) {
    // Mostly line amounts, sometimes zero or negative weights and very large figures.
    const std::int64_t total = round % 10 == 0 ? pick(-1'000'000'000'000'000, 1'000'000'000'000'000)
                                               : pick(-100'000, 1'000'000);
    // The count may be 0, which covers an empty list of weights.
    std::vector<std::int64_t> weights(static_cast<std::size_t>(pick(0, 12)));
    for (auto& w : weights) {
      const std::int64_t kind = pick(0, 9);
      // One draw in ten gives a zero weight, one a negative weight and one a weight of up to
      // 10^15; the other seven give ordinary amounts.
      w = kind == 0 ? 0 : kind == 1 ? pick(-5000, -1) : kind == 2 ? pick(0, 1'000'000'000'000'000) : pick(1, 50'000);
    }
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    SCOPED_TRACE((json{{"total", total}, {"weights", weights}}.dump()));

    const auto shares = allocateByWeight(total, weights);
    ASSERT_EQ(shares.size(), weights.size());
    // Multiplying this sum by a share can reach about 10^31, far beyond 64 bits, so the check
    // itself works in 128 bits.
    __int128 weightSum = 0;
    // A negative weight counts as zero, both here and in the exact proportion below.
    for (auto w : weights) weightSum += std::max<std::int64_t>(w, 0);
    __int128 shareSum = 0;
    for (std::size_t i = 0; i < shares.size(); ++i) {
      shareSum += shares[i];
      // With no positive weight there is nothing to divide by, so nothing is handed out, even when
      // the total is not zero.
      if (weightSum <= 0) {
        EXPECT_EQ(shares[i], 0);
        continue;
      }
      // Each share is its exact proportion rounded down or up by less than one centime.
      const __int128 exact = __int128{std::max<std::int64_t>(weights[i], 0)} * total;
      // Both sides are multiplied by the weight sum to avoid a division that would round. A gap
      // smaller than the weight sum thus means the share is off by less than one centime.
      const __int128 gap = __int128{shares[i]} * weightSum - exact;
      EXPECT_TRUE(gap > -weightSum && gap < weightSum) << "position " << i;
    }
    EXPECT_TRUE(shareSum == (weightSum > 0 ? total : 0));
  }
}

TEST(AmountTexts, ReadBackToTheSameCentimes) {
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<std::int64_t> small(-1'000'000, 1'000'000);
  std::uniform_int_distribution<std::int64_t> any(std::numeric_limits<std::int64_t>::min(),
                                                  std::numeric_limits<std::int64_t>::max());
  for (int i = 0; i < 2000; ++i) {
    // Draws over the whole 64-bit range are almost never small, so every other round takes an
    // everyday amount.
    const std::int64_t c = i % 2 == 0 ? small(rng) : any(rng);
    EXPECT_EQ(parseAmount(amountInputText(c)), c) << c;
    // With an empty currency the text is only the number, so reading it back has to cope with the
    // grouping spaces and the decimal comma.
    EXPECT_EQ(parseAmount(formatMoney(c, "")), c) << c;
  }
}

TEST(MoneyLimits, SixtyFourBitExtremesNeitherOverflowNorWrap) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();

  // The minimum has no positive counterpart in 64 bits, so a formatter that simply negated it
  // would overflow.
  EXPECT_EQ(formatMoney(kMin), "-92 233 720 368 547 758,08 DH");
  EXPECT_EQ(amountInputText(kMin), "-92233720368547758.08");
  EXPECT_EQ(parseAmount("92233720368547758,07"), kMax);
  EXPECT_EQ(parseAmount("-92233720368547758,08"), kMin);
  EXPECT_EQ(parseAmount("92233720368547758,08"), 0) << "one centime too many is unreadable, not wrapped";
  EXPECT_EQ(parseAmount("99999999999999999999999999"), 0);
  // An unreadable rate gives no value, while an unreadable amount gives 0.
  EXPECT_EQ(parseRate("1000000000000000000000000000000"), std::nullopt);

  EXPECT_EQ(toCentimes(1e300), 0);
  // This value does not fit a signed 64-bit integer and must not wrap to a negative amount.
  EXPECT_EQ(toCentimes(json(std::numeric_limits<std::uint64_t>::max())), 0);
  EXPECT_EQ(toCentimes(json(std::numeric_limits<double>::quiet_NaN())), 0);
  EXPECT_EQ(toCentimes(json(std::numeric_limits<double>::infinity())), 0);
  // This is the largest whole number whose hundredfold still fits, 7 below the maximum.
  EXPECT_EQ(toCentimes(json(92233720368547758LL)), 9223372036854775800LL);

  // Products like amount × bp exceed 64 bits long before the result does.
  EXPECT_EQ(rateOf(kMax / 2, 2), 922337203685478);
  EXPECT_EQ(rateOf(kMax, 10000), kMax);
  EXPECT_EQ(rateOf(kMin, 10000), kMin);
  // The tax is the maximum × 2000 / 12000, one sixth of it, and the next line mirrors the result
  // for the minimum.
  EXPECT_EQ(includedTax(kMax, 2000), 1537228672809129301);
  EXPECT_EQ(includedTax(kMin, 2000), -1537228672809129301);
  EXPECT_EQ(includedTax(1000, -10000), 0) << "a rate of -100 % has no included tax to divide out";

  const auto shares = allocateByWeight(kMax, {kMax, kMax, 1});
  EXPECT_EQ(static_cast<__int128>(shares[0]) + shares[1] + shares[2], kMax);
  // The exact shares are about 4611686018427387903.25 twice and just under 0.5. Rounded down they
  // leave one centime over, and it goes to the last position, which has the largest fraction.
  EXPECT_EQ(shares, (std::vector<std::int64_t>{4611686018427387903, 4611686018427387903, 1}));
}

TEST(FormatRelative, DefaultsToTheCurrentTime) {
  EXPECT_EQ(formatRelative(store::nowIso()), "الآن");
  // 61 minutes is past the hour but far from two, so the time the test itself takes cannot change
  // the text.
  const auto anHourAgo = std::chrono::system_clock::now() - std::chrono::minutes(61);
  EXPECT_EQ(formatRelative(store::toIso(anHourAgo)), "منذ 1 س");
}

}  // namespace
}  // namespace qasirola::catalog
