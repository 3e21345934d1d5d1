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
  require(codeCandidates(candidates.front()).front() == candidates.front(), "cleaning is stable");
  return 0;
}
