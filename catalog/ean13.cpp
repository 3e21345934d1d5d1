/*
 * Builds in-store barcodes from a clock reading: twelve digits first, then the check digit
 * computed over them.
 */
#include "catalog/ean13.h"

#include <chrono>

namespace qasirola::catalog {

char ean13CheckDigit(std::string_view twelveDigits) {
  int sum = 0;
  for (std::size_t i = 0; i < twelveDigits.size(); ++i) sum += (twelveDigits[i] - '0') * (i % 2 == 0 ? 1 : 3);
  // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string generateStoreBarcode(std::int64_t epochMillis) {
  constexpr std::int64_t elevenDigits = 100'000'000'000;
  // Adding the modulus keeps instants before 1970 from producing a minus sign.
  std::string tail = std::to_string(((epochMillis % elevenDigits) + elevenDigits) % elevenDigits);
  std::string code = "2" + std::string(11 - tail.size(), '0') + tail;
  code.push_back(ean13CheckDigit(code));
  return code;
}

std::string generateStoreBarcode() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return generateStoreBarcode(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace qasirola::catalog
