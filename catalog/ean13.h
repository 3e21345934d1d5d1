#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qasirola::catalog {

// The EAN-13 check digit of twelve digits: weights 1, 3, 1, 3 … from the left.
char ean13CheckDigit(std::string_view twelveDigits);
// An in-store EAN-13: "2", the last eleven digits of the instant in milliseconds since 1970, and
// the check digit.
std::string generateStoreBarcode(std::int64_t epochMillis);
std::string generateStoreBarcode();

}  // namespace qasirola::catalog
