#pragma once

#include <string_view>

#include "documents/document_input.h"

namespace qasirola::documents {

// Replaces the document's lines by the checked ones, positions 1..n in their order. Runs inside the
// caller's transaction; the caller stores the totals.
void replaceDocumentLines(store::Database& db, std::string_view documentId, const CheckedDocument& checked);

}  // namespace qasirola::documents
