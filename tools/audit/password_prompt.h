#pragma once

#include <string>

namespace qasirola::tools {

// Reads the recovery password: on a terminal it prompts on standard error and reads without echo;
// otherwise it takes the first line of standard input. The line ending is not part of it.
std::string readRecoveryPassword();

}  // namespace qasirola::tools
