#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qasirola::catalog {

// The texts to try for a scanned or typed code, in order: the cleaned text (trimmed, without
// direction marks), then the same with Arabic-Indic digits made ASCII, then the same read as the
// unshifted digit row of a French keyboard (a scanner typing on an AZERTY layout). Each variant
// only when it differs; none for an empty code.
std::vector<std::string> codeCandidates(std::string_view code);
// What to show and to store as a new barcode for a code: its last candidate.
std::string displayCode(std::string_view code);

}  // namespace qasirola::catalog
