#pragma once

#include <string_view>

#include "documents/document_input.h"
#include "store/context.h"

namespace qasirola::documents {

// Requires `documents`. Replaces the customer fields, the notes and the lines of a quote in draft or
// sent, or of an invoice in draft, computed with the document's own prices flag. The issue date,
// the due date and the template change only when given; terms when given (trimmed, blank clears
// them), otherwise they stay. Type, year, number and reference never change. Journals
// `document_update`.
void updateDocument(const store::DomainContext& ctx, std::string_view documentId, const DocumentInput& input);

// A quote in draft or sent, an invoice in draft.
bool isEditable(std::string_view type, std::string_view status);

}  // namespace qasirola::documents
