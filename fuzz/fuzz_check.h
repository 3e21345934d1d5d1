#pragma once

#include <cstdio>
#include <cstdlib>

namespace qasirola::fuzz {

// Stops the run with a report when a property every input must keep is broken; libFuzzer and the
// replay both treat the abort as a failure and keep the input.
inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

}  // namespace qasirola::fuzz
