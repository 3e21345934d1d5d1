#pragma once

#include <map>
#include <string>
#include <string_view>

#include "documents/document.h"
#include "store/database.h"

namespace qasirola::documents {

// The fixed invoice that previews the document settings: FAC-{year}-0001, issued and due on
// `today` (yyyy-mm-dd), two lines, 2 400,00 DH with tax included, with the given payment terms.
Document sampleInvoice(std::string_view today, std::string terms);

// That invoice rendered as the settings screen shows it: the working copy of the settings stands
// in for the stored ones, and chooses the template and the language.
std::string renderSampleInvoice(store::Database& db, const std::map<std::string, std::string>& workingCopy,
                                std::string_view today);

}  // namespace qasirola::documents
