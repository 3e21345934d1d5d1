#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace qasirola::store {

// JSON with record fields sorted by UTF-16 code units and no whitespace, texts and numbers written
// as JSON.stringify writes them; the hashed form of every journal payload.
std::string canonicalJson(const nlohmann::json& value);

}  // namespace qasirola::store
