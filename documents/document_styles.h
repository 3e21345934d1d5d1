#pragma once

#include <string>
#include <string_view>

namespace qasirola::documents {

// The style sheet of a quote or an invoice page: A4 page set-up, the base look, and the look of
// one template ("modern", "classic" or "elegant") in the brand colour ("#rrggbb", already checked).
std::string documentStyles(std::string_view templateId, std::string_view lang, std::string_view brandColour);

}  // namespace qasirola::documents
