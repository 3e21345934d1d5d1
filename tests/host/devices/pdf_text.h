#pragma once

#include <string>
#include <string_view>

namespace qasirola::host::testing {

// Whether one of the document's text maps (its ToUnicode tables, in compressed or plain streams)
// gives the character `utf16Hex` (four hex digits, e.g. "0634"): the text was printed as text a
// reader can take back, not only as shapes.
bool pdfMapsToUnicode(const std::string& pdf, std::string_view utf16Hex);

}  // namespace qasirola::host::testing
