#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace qasirola::host::testing {

// Whether one of the document's text maps (its ToUnicode tables, in compressed or plain streams)
// gives one of `utf16Hex` (four hex digits each, e.g. "0634" and its shaped forms "FEB7" …): the text
// was printed as text a reader can take back, not only as shapes.
bool pdfMapsToUnicode(const std::string& pdf, std::initializer_list<std::string_view> utf16Hex);

}  // namespace qasirola::host::testing
