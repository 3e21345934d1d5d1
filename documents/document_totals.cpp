/*
 * Turns raw line input into amounts in whole centimes and adds them up for the document.
 * lineAmounts reads and judges quantity, price, discount and tax rate first, then derives gross,
 * discount, net, tax and total from one another. computeDocumentTotals drops the blank-named lines
 * and hands the rest to sumLines, which adds figures already rounded per line, so the document
 * agrees with its lines to the centime. A bad number or an amount out of range throws a PosError,
 * and no partial totals come back.
 */
#include "documents/document_totals.h"

#include <algorithm>
#include <optional>

#include "catalog/amounts.h"
#include "catalog/decimal.h"
#include "catalog/money.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::documents {
namespace {

constexpr std::int64_t QTY_MILLI_MAX = 1'000'000'000;  // a million units
constexpr const char* DOCUMENT_TOO_LARGE = "مجموع الوثيقة كبير جداً.";

std::string lineMessage(const char* what, const std::string& name) { return std::string(what) + " في «" + name + "»."; }

// The quantity in thousandths, from decimal text read exactly or from a number through its shortest
// decimal text; nullopt unless it is above zero (0,0004 is, though it rounds to no thousandth).
std::optional<std::int64_t> qtyMilliOf(const nlohmann::json& qty) {
  if (qty.is_string()) {
    std::string text(store::trimText(qty.get_ref<const std::string&>()));
    // Just the first comma becomes a point, so "1,5" is read as 1.5 and gives 1500.
    if (const auto comma = text.find(','); comma != std::string::npos) text[comma] = '.';
    const auto milli = catalog::readDecimalScaled(text, 3);
    if (!milli) return std::nullopt;
    // Judged on the digits of the text, since milli is already 0 for "0,0004" and could not tell
    // it from a plain zero.
    const bool positive = text.front() != '-' && std::any_of(text.begin(), text.end(), [](char c) {
      return c >= '1' && c <= '9';
    });
    if (!positive) return std::nullopt;
    return milli;
  }
  if (qty.is_number() && !qty.is_boolean()) {
    const double value = qty.get<double>();
    // Written as a negated test so that NaN is refused too.
    if (!(value > 0)) return std::nullopt;
    return catalog::numberScaled(value, 3);
  }
  return std::nullopt;
}

// An optional whole rate: absent is 0; anything that is not a whole number is nullopt.
std::optional<std::int64_t> wholeRate(const nlohmann::json& value) {
  if (value.is_null()) return 0;
  return catalog::wholeIn(value, INT64_MIN, INT64_MAX);
}

}  // namespace

LineAmounts lineAmounts(const DocumentLineInput& line, const std::string& name, int position, bool pricesIncludeTax) {
  LineAmounts out;
  out.position = position;

  const auto qtyMilli = qtyMilliOf(line.qty);
  if (!qtyMilli || *qtyMilli > QTY_MILLI_MAX) throw store::PosError(lineMessage("كمية غير صالحة", name));
  out.qtyMilli = *qtyMilli;

  const auto price = catalog::wholeIn(line.unitPrice, 0, catalog::MONEY_MAX);
  if (!price) throw store::PosError(lineMessage("ثمن غير صالح", name));
  out.unitPrice = *price;

  const auto discountBp = wholeRate(line.discountBp);
  if (!discountBp) throw store::PosError(lineMessage("خصم غير صالح", name));
  // A discount above the range is brought back into it, while such a tax rate is refused below:
  // 12000 becomes 10000 here, but throws as a tax rate.
  out.discountBp = std::clamp<std::int64_t>(*discountBp, 0, catalog::RATE_MAX);

  const auto taxRate = wholeRate(line.taxRate);
  if (!taxRate || *taxRate > catalog::RATE_MAX) throw store::PosError(lineMessage("نسبة الضريبة غير صالحة", name));
  out.taxRate = std::max<std::int64_t>(*taxRate, 0);

  // At most 10^9 thousandths × 10^12 centimes: far inside 128 bits, and checked before narrowing.
  const __int128 gross = (static_cast<__int128>(out.qtyMilli) * out.unitPrice + 500) / 1000;
  const auto tooLarge = lineMessage("مبلغ السطر كبير جداً", name);
  // The gross was rounded half up: 1500 thousandths at 333 give 499500, then 500 centimes. Adding
  // it to 0 puts this single amount through addMoney's range check.
  out.gross = catalog::addMoney(0, static_cast<std::int64_t>(std::min<__int128>(gross, INT64_MAX)), tooLarge);
  out.discount = catalog::rateOf(out.gross, out.discountBp);
  out.net = out.gross - out.discount;
  const auto taxed = catalog::taxOn(out.net, out.taxRate, pricesIncludeTax);
  out.tax = taxed.tax;
  out.total = catalog::addMoney(0, taxed.total, tooLarge);
  return out;
}

DocumentTotals sumLines(std::vector<LineAmounts> lines, bool pricesIncludeTax) {
  DocumentTotals totals;
  totals.pricesIncludeTax = pricesIncludeTax;
  for (const auto& line : lines) {
    totals.discount = catalog::addMoney(totals.discount, line.discount, DOCUMENT_TOO_LARGE);
    totals.tax = catalog::addMoney(totals.tax, line.tax, DOCUMENT_TOO_LARGE);
    totals.total = catalog::addMoney(totals.total, line.total, DOCUMENT_TOO_LARGE);
  }
  // Holds in both tax modes: at 20%, a net of 1200 with tax inside and a net of 1000 with tax
  // added both give total 1200, tax 200 and subtotal 1000.
  totals.subtotal = totals.total - totals.tax;
  totals.lines = std::move(lines);
  return totals;
}

DocumentTotals computeDocumentTotals(const std::vector<DocumentLineInput>& lines, bool pricesIncludeTax) {
  if (lines.size() > DOCUMENT_LINES_MAX) throw store::PosError("عدد الأسطر كبير جداً (1000 على الأكثر).");
  std::vector<LineAmounts> amounts;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string name(store::trimText(lines[i].name));
    // The position comes from the index in the input, so skipping the second of three lines leaves
    // positions 1 and 3.
    if (name.empty()) continue;
    amounts.push_back(lineAmounts(lines[i], name, static_cast<int>(i + 1), pricesIncludeTax));
  }
  return sumLines(std::move(amounts), pricesIncludeTax);
}

}  // namespace qasirola::documents
