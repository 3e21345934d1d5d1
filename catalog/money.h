#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace qasirola::catalog {

// Money is an integer number of centimes; rates are basis points (10000 = 100 %).

// Text typed by a user ("1 234,56") to centimes; unreadable text gives 0.
std::int64_t parseAmount(std::string_view text);
// A decimal amount in dirhams from the platform (number or text such as "99,90 DH") to centimes.
std::int64_t toCentimes(const nlohmann::json& value);
// Centimes as the text that pre-fills an editable amount field ("12.50", "12", "0.05").
std::string amountInputText(std::int64_t centimes);
// "1 234 567,89 DH"; an empty currency leaves no trailing space.
std::string formatMoney(std::int64_t centimes, std::string_view currency = "DH");
// Text typed as a percentage ("5,5") to basis points; nullopt when it is not a number.
std::optional<std::int64_t> parseRate(std::string_view text);
std::int64_t rateOf(std::int64_t amount, std::int64_t bp);
std::int64_t includedTax(std::int64_t amount, std::int64_t bp);
// Splits `total` over the weights by largest remainder; the shares always add up to `total`.
std::vector<std::int64_t> allocateByWeight(std::int64_t total, const std::vector<std::int64_t>& weights);
std::string formatQtyMilli(std::int64_t qtyMilli);
std::string formatRate(std::int64_t bp);

}  // namespace qasirola::catalog
