#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace qasirola::catalog {

// Money is an integer number of centimes; rates are basis points (10000 = 100 %); document
// quantities are thousandths of a unit. "Rounded" always means floor(x + 1/2), negatives included.

// Text typed by a user ("1 234,56") to centimes; empty or unreadable text gives 0.
std::int64_t parseAmount(std::string_view text);
// The same reading, with nullopt for a text that is not an amount (empty included).
std::optional<std::int64_t> readAmount(std::string_view text);
// A decimal amount in dirhams from the platform (number or text such as "99,90 DH") to centimes;
// anything else, or a value that is not a number, gives 0.
std::int64_t toCentimes(const nlohmann::json& value);
// Centimes as the text that pre-fills an editable amount field ("12.50", "12", "0.05").
std::string amountInputText(std::int64_t centimes);
// Dirhams with exactly two decimals after `decimalMark`, no grouping, no currency: "-1250,00".
std::string plainAmount(std::int64_t centimes, char decimalMark);
// "1 234 567,89 DH"; an empty currency leaves no trailing space.
std::string formatMoney(std::int64_t centimes, std::string_view currency = "DH");
// The same for a stored value: a missing amount (null or absent) is shown as 0.
std::string formatMoney(const nlohmann::json& centimes, std::string_view currency = "DH");

// Text typed as a percentage ("5,5") to basis points; nullopt when it is not a number.
std::optional<std::int64_t> parseRate(std::string_view text);
// Text typed as a document quantity ("1,5") to thousandths; nullopt when it is not a number.
std::optional<std::int64_t> parseQtyMilli(std::string_view text);

// round(amount × bp / 10000): tax added on top, percentage discounts, discount limits.
std::int64_t rateOf(std::int64_t amount, std::int64_t bp);
// The tax contained in a tax-inclusive amount: round(amount × bp / (10000 + bp)); 0 at rate 0.
std::int64_t includedTax(std::int64_t amount, std::int64_t bp);

struct TaxedAmount {
  std::int64_t tax = 0;
  std::int64_t total = 0;
};
// Tax and total of a net amount (after all discounts). With prices entered tax included the tax is
// inside the net amount; otherwise it is added on top.
TaxedAmount taxOn(std::int64_t net, std::int64_t bp, bool pricesIncludeTax);

// Splits `total` over the weights by largest remainder; the shares always add up to `total`
// (all zero when the total is 0 or no weight is positive; negative weights count as 0).
std::vector<std::int64_t> allocateByWeight(std::int64_t total, const std::vector<std::int64_t>& weights);

// 2000 gives "2", 1500 gives "1,5", 1 gives "0,001".
std::string formatQtyMilli(std::int64_t qtyMilli);
// 2000 gives "20%", 550 gives "5,50%".
std::string formatRate(std::int64_t bp);

}  // namespace qasirola::catalog
