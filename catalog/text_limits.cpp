/*
 * Measures and cuts UTF-8 text by character without decoding it.
 */
#include "catalog/text_limits.h"

#include <string>

#include "store/pos_error.h"

namespace qasirola::catalog {

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped, so "é" (C3 A9) counts as 1.
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::string_view cutText(std::string_view text, std::size_t max) {
  std::size_t end = 0;
  // Each round takes a lead byte and its continuation bytes: "aéb" cut to 2 characters keeps 3
  // bytes.
  for (std::size_t characters = 0; end < text.size() && characters < max; ++characters) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return text.substr(0, end);
}

void requireLength(std::string_view text, std::size_t max, std::string_view message) {
  // Bytes bound characters from above, so most texts need no count.
  if (text.size() > max && characterCount(text) > max) throw store::PosError(std::string(message));
}

}  // namespace qasirola::catalog
