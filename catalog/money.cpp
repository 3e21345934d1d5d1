/*
 * Reads, computes and formats amounts held as whole centimes, rates in hundredths of a percent and
 * quantities in thousandths. Text input has its first comma turned into a dot and is then read
 * exactly by readDecimalScaled. Calculations widen to 128 bits before multiplying, and tax results
 * are rounded once and clamped back to 64 bits. Formatting works on the unsigned magnitude and
 * puts the sign in front separately, so the smallest 64-bit value needs no special case.
 */
#include "catalog/money.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "catalog/decimal.h"
#include "store/text.h"

namespace qasirola::catalog {

namespace {

using Wide = __int128;

// C++ division truncates towards zero; rounding needs the floor for negative values too.
Wide floorDiv(Wide a, Wide b) {
  // Makes the divisor positive, so that the sign of a alone decides the correction below.
  if (b < 0) {
    a = -a;
    b = -b;
  }
  const Wide q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

Wide floorMod(Wide a, Wide b) { return a - floorDiv(a, b) * b; }

// round(n / d) with halves towards plus infinity, for either sign of n and d.
Wide roundDiv(Wide n, Wide d) {
  if (d < 0) {
    n = -n;
    d = -d;
  }
  const Wide q = floorDiv(n, d);
  // With n = -5 and d = 10, q is -1 and the remainder 5, so the result goes up to 0; with n = 15
  // it goes from 1 to 2.
  return 2 * (n - q * d) >= d ? q + 1 : q;
}

std::int64_t clampToInt64(Wide v) {
  constexpr auto lo = std::numeric_limits<std::int64_t>::min();
  constexpr auto hi = std::numeric_limits<std::int64_t>::max();
  return v < lo ? lo : v > hi ? hi : static_cast<std::int64_t>(v);
}

// |v| as unsigned, so the most negative value has a magnitude too.
std::uint64_t magnitude(std::int64_t v) {
  return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

std::string groupThousands(std::uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Counts from the right: 1234567 gets a space where 6 and 3 digits remain, giving "1 234 567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(' ');
    out.push_back(digits[i]);
  }
  return out;
}

// n must be below 100, or the first character is no longer a digit.
std::string twoDigits(std::uint64_t n) {
  return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

// units + fraction / 10^places, the fraction padded to `places` digits and left out when zero.
std::string decimalText(std::uint64_t units, std::uint64_t fraction, int places, bool trimZeros) {
  std::string out = std::to_string(units);
  if (fraction == 0) return out;
  std::string frac = std::to_string(fraction);
  // Restores leading zeros: fraction 5 with 3 places becomes "005". The fraction must be below
  // 10^places, or the pad count would wrap around.
  frac.insert(0, static_cast<std::size_t>(places) - frac.size(), '0');
  if (trimZeros) {
    while (frac.back() == '0') frac.pop_back();
  }
  return out + ',' + frac;
}

// A second comma stays and makes the later read fail, so "1,234,56" is refused, not guessed at.
std::string replaceFirstComma(std::string_view text) {
  std::string out(text);
  if (const auto comma = out.find(','); comma != std::string::npos) out[comma] = '.';
  return out;
}

}  // namespace

// Unreadable text and a real zero both give 0; readAmount tells them apart.
std::int64_t parseAmount(std::string_view text) { return readAmount(text).value_or(0); }

std::optional<std::int64_t> readAmount(std::string_view text) {
  // Inner spaces go first, so a grouped "1 234,50" reads as 123450.
  return readDecimalScaled(replaceFirstComma(removeWhitespace(text)), 2);
}

std::int64_t toCentimes(const nlohmann::json& value) {
  if (value.is_string()) {
    std::string kept;
    // The comma has to become a dot before the filter, which would otherwise drop it: "12,50 DH"
    // keeps "12.50" and gives 1250.
    for (char c : replaceFirstComma(value.get_ref<const std::string&>())) {
      if ((c >= '0' && c <= '9') || c == '.' || c == '-') kept.push_back(c);
    }
    // What is left of an empty or all-label text reads as zero either way.
    return readDecimalScaled(kept, 2).value_or(0);
  }
  if (value.is_number_integer()) {
    // Unsigned values are fetched as such because they may exceed the signed range; the product is
    // formed in 128 bits and checked before narrowing.
    const Wide centimes = value.is_number_unsigned() ? Wide{value.get<std::uint64_t>()} * 100
                                                     : Wide{value.get<std::int64_t>()} * 100;
    if (centimes > std::numeric_limits<std::int64_t>::max() || centimes < std::numeric_limits<std::int64_t>::min()) {
      return 0;
    }
    return static_cast<std::int64_t>(centimes);
  }
  if (value.is_number_float()) return numberScaled(value.get<double>(), 2).value_or(0);
  return 0;
}

std::string amountInputText(std::int64_t centimes) {
  const std::uint64_t m = magnitude(centimes);
  std::string text = centimes < 0 ? "-" : "";
  text += std::to_string(m / 100);
  // The fraction appears only when needed: 1200 gives "12", 1250 gives "12.50" and -5 gives
  // "-0.05".
  if (m % 100 != 0) text += "." + twoDigits(m % 100);
  return text;
}

std::string plainAmount(std::int64_t centimes, char decimalMark) {
  const std::uint64_t m = magnitude(centimes);
  return (centimes < 0 ? "-" : "") + std::to_string(m / 100) + decimalMark + twoDigits(m % 100);
}

std::string formatMoney(std::int64_t centimes, std::string_view currency) {
  const std::uint64_t m = magnitude(centimes);
  std::string text = centimes < 0 ? "-" : "";
  text += groupThousands(m / 100);
  text += ',';
  text += twoDigits(m % 100);
  text += ' ';
  text += currency;
  // Trimming removes the separating space when the currency is empty.
  return std::string(store::trimText(text));
}

std::string formatMoney(const nlohmann::json& centimes, std::string_view currency) {
  // Anything that is not a number, null included, is shown as zero.
  std::int64_t value = 0;
  if (centimes.is_number_unsigned()) {
    value = clampToInt64(Wide{centimes.get<std::uint64_t>()});
  } else if (centimes.is_number_integer()) {
    value = centimes.get<std::int64_t>();
  } else if (centimes.is_number_float()) {
    value = numberScaled(centimes.get<double>(), 0).value_or(0);
  }
  return formatMoney(value, currency);
}

std::optional<std::int64_t> parseRate(std::string_view text) {
  // Only the ends are trimmed, so unlike in readAmount a space between digits is refused. "5,5"
  // gives 550.
  return readDecimalScaled(replaceFirstComma(store::trimText(text)), 2);
}

std::optional<std::int64_t> parseQtyMilli(std::string_view text) {
  return readDecimalScaled(replaceFirstComma(store::trimText(text)), 3);
}

std::int64_t rateOf(std::int64_t amount, std::int64_t bp) {
  // 10000 stands for 100 %: an amount of 5000 at 2000 gives 1000.
  return clampToInt64(roundDiv(Wide{amount} * bp, 10000));
}

std::int64_t includedTax(std::int64_t amount, std::int64_t bp) {
  const Wide divisor = Wide{10000} + bp;
  // A rate of -10000 would make the divisor zero. Otherwise 12000 at 2000 contains 12000 * 2000 /
  // 12000 = 2000 of tax.
  if (bp == 0 || divisor == 0) return 0;
  return clampToInt64(roundDiv(Wide{amount} * bp, divisor));
}

TaxedAmount taxOn(std::int64_t net, std::int64_t bp, bool pricesIncludeTax) {
  // Here the amount already contains its tax, so it is returned unchanged as the total.
  if (pricesIncludeTax) return {includedTax(net, bp), net};
  const std::int64_t tax = rateOf(net, bp);
  return {tax, clampToInt64(Wide{net} + tax)};
}

// Splits total so that the shares add up to it exactly: 100 over weights 1, 1, 1 gives floors of
// 33, and the missing unit makes it 34, 33, 33. Negative weights count as zero. If no weight is
// positive, all shares are 0 and nothing is distributed.
std::vector<std::int64_t> allocateByWeight(std::int64_t total, const std::vector<std::int64_t>& weights) {
  std::vector<std::int64_t> shares(weights.size(), 0);
  Wide weightSum = 0;
  for (std::int64_t w : weights) weightSum += std::max<std::int64_t>(w, 0);
  if (total == 0 || weightSum <= 0) return shares;

  std::vector<Wide> remainders(weights.size(), 0);
  Wide handedOut = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    const Wide part = Wide{std::max<std::int64_t>(weights[i], 0)} * total;
    shares[i] = static_cast<std::int64_t>(floorDiv(part, weightSum));
    remainders[i] = floorMod(part, weightSum);
    handedOut += shares[i];
  }
  // With floor shares the shortfall is always between 0 and the number of weights.
  const auto shortfall = static_cast<std::size_t>(Wide{total} - handedOut);
  std::vector<std::size_t> order(weights.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // The largest remainders get the missing units first; the stable sort gives ties to the earlier
  // entry, which keeps the result repeatable.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return remainders[a] > remainders[b]; });
  for (std::size_t k = 0; k < shortfall; ++k) ++shares[order[k]];
  return shares;
}

std::string formatQtyMilli(std::int64_t qtyMilli) {
  const std::uint64_t m = magnitude(qtyMilli);
  // Trailing zeros are dropped: 1500 gives "1,5" and 2000 gives "2".
  return (qtyMilli < 0 ? "-" : "") + decimalText(m / 1000, m % 1000, 3, true);
}

std::string formatRate(std::int64_t bp) {
  const std::uint64_t m = magnitude(bp);
  // Two decimals are kept when there is a fraction: 550 gives "5,50%", but 2000 gives "20%".
  return (bp < 0 ? "-" : "") + decimalText(m / 100, m % 100, 2, false) + "%";
}

}  // namespace qasirola::catalog
