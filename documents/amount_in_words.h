#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qasirola::documents {

// The amount written out in French words, as the total line of a quote or an invoice reads:
// 18050 gives "cent quatre-vingts dirhams et cinquante centimes"; a negative amount starts with
// "moins ". The unit and sub-unit names take an "s" above one.
std::string amountInWordsFr(std::int64_t centimes, std::string_view unit = "dirham",
                            std::string_view subUnit = "centime");

// The same in Arabic words, the currency words always singular: 1250 gives
// "اثنا عشر درهم وخمسون سنتيم"; a negative amount starts with "ناقص ".
std::string amountInWordsAr(std::int64_t centimes);

}  // namespace qasirola::documents
