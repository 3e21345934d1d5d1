#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qasirola::store {

// JSON with record fields sorted by UTF-16 code units and no whitespace, texts and numbers written
// as JSON.stringify writes them; the hashed form of every journal payload.
std::string canonicalJson(const nlohmann::json& value);
// Appends the text as canonicalJson writes a text value, quotes included.
void appendCanonicalText(std::string& out, std::string_view text);

}  // namespace qasirola::store
