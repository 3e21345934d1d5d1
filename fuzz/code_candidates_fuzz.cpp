// Scanned and typed codes: any bytes give candidates without fault, none of them empty or repeated,
// the first is the cleaned text, and the code shown is the last candidate.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "catalog/code_candidates.h"
#include "fuzz_check.h"

using namespace qasirola::catalog;
using qasirola::fuzz::require;

namespace {

// Codes reach the core as JSON text, which the parser holds to UTF-8. In other bytes a direction
// mark can be split by a stray lead byte ("\xE2" + mark + "\x80\x8F"), and removing the inner one
// joins a new one, so cleaning is only expected to be stable for UTF-8.
bool isUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    }
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view code(reinterpret_cast<const char*>(data), size);
  const auto candidates = codeCandidates(code);
  std::set<std::string> seen;
  for (const auto& candidate : candidates) {
    require(!candidate.empty(), "no empty candidate");
    require(seen.insert(candidate).second, "no candidate twice");
  }
  if (candidates.empty()) return 0;
  require(displayCode(code) == candidates.back(), "the code shown is the last candidate");
  // Cleaning again changes nothing.
  if (isUtf8(code)) require(codeCandidates(candidates.front()).front() == candidates.front(), "cleaning is stable");
  return 0;
}
