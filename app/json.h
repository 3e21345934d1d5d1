#pragma once

#include <nlohmann/json.hpp>

namespace qasirola::app {

// Bridge records keep their fields in the order they were written or received: a settings save
// journals its keys in the order the screen sent them. Converts to and from nlohmann::json.
using Json = nlohmann::ordered_json;

}  // namespace qasirola::app
