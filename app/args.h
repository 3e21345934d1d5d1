#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/json.h"

namespace qasirola::app {

// Reading command arguments. A missing or mistyped argument is a fault of the caller, not of the
// user, so it fails with std::invalid_argument ("invalid_args" on the bridge) naming the field.
std::string argText(const Json& args, std::string_view key);
std::optional<std::string> optionalText(const Json& args, std::string_view key);
bool argBool(const Json& args, std::string_view key);
const Json& argRecord(const Json& args, std::string_view key);

}  // namespace qasirola::app
