// Typed amounts, rates and quantities, and the platform's decimal amounts: whatever the text, the
// readers answer without fault, and every amount they accept reads back the same from the texts the
// program writes for it.
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "catalog/amounts.h"
#include "catalog/money.h"
#include "fuzz_check.h"

using namespace qasirola::catalog;
using qasirola::fuzz::require;

namespace {

void checkAmount(std::string_view text) {
  const auto amount = readAmount(text);
  // parseAmount cannot tell refused text from a real zero; readAmount can, so the checks below
  // rely on it.
  require(parseAmount(text) == amount.value_or(0), "parseAmount is readAmount or 0");
  if (!amount) return;
  const std::int64_t v = *amount;
  // The round trips compare centimes, not text, since typed text need not come back in the same
  // form.
  require(readAmount(amountInputText(v)) == v, "an amount reads back from its input text");
  require(readAmount(plainAmount(v, ',')) == v, "an amount reads back from its plain text");
  require(readAmount(plainAmount(v, '.')) == v, "an amount reads back from its plain text with a point");
  (void)formatMoney(v);
  (void)formatMoney(nlohmann::json(v), "");

  // The last weight is the length of the input, so the split varies with it; however the shares
  // are rounded, no centime may be lost or gained.
  const auto shares = allocateByWeight(v, {1, 2, 3, static_cast<std::int64_t>(text.size())});
  require(std::accumulate(shares.begin(), shares.end(), std::int64_t{0}) == v, "shares add up to the total");
  for (std::int64_t bp : {0, 550, 1000, 2000, 10000}) {
    const auto taxed = taxOn(v, bp, true);
    require(taxed.total == v, "tax included keeps the total");
    (void)taxOn(v, bp, false);
  }
}

void checkQuantityAndRate(std::string_view text) {
  // The formatted text is dropped: what is tested is that formatting an accepted quantity does not
  // fault.
  if (const auto qty = parseQtyMilli(text)) (void)formatQtyMilli(*qty);
  // MONEY_MAX is used so that an overflow in the rate arithmetic would show at the top of the
  // range.
  if (const auto rate = parseRate(text)) {
    (void)formatRate(*rate);
    (void)rateOf(MONEY_MAX, *rate);
    (void)includedTax(MONEY_MAX, *rate);
  }
}

void checkPlatformValue(std::string_view text) {
  (void)toCentimes(nlohmann::json(std::string(text)));
  // The same bytes are tried first as a JSON string, then as JSON text; with exceptions off,
  // malformed text gives a discarded value instead of throwing.
  const auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return;
  (void)toCentimes(value);
  (void)wholeOrUnreadable(value);
  if (const auto whole = wholeIn(value, -MONEY_MAX, MONEY_MAX)) {
    require(*whole >= -MONEY_MAX && *whole <= MONEY_MAX, "wholeIn stays in its range");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A view of exactly size bytes, with no terminating zero for a reader to rely on.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkAmount(text);
  checkQuantityAndRate(text);
  checkPlatformValue(text);
  return 0;
}
