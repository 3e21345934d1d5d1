#pragma once

#include <string>

#include "documents/document_input.h"
#include "store/context.h"

namespace qasirola::documents {

// Requires `documents`. Validates the input, numbers the document in its type and the year of its
// issue date (the counter "doc_{type}_{year}", reference DEV-/FAC-{year}-{number of 4 digits or
// more}), stores it as a draft with its lines and totals and journals `document`. The issue date is
// today's UTC date when none is given, the due date the issue date plus the type's term, the terms
// the setting `doc_terms` when none are given. Returns the new id.
std::string createDocument(const store::DomainContext& ctx, const DocumentInput& input);

// The same with the prices flag given rather than read from the shop's setting: a document made
// from another record keeps the mode its prices were entered in.
std::string createDocument(const store::DomainContext& ctx, const DocumentInput& input, bool pricesIncludeTax);

// The shop's setting `prices_include_tax`.
bool shopPricesIncludeTax(store::Database& db);

}  // namespace qasirola::documents
