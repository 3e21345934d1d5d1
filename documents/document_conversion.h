#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/context.h"

namespace qasirola::documents {

// Requires `documents`. Makes an invoice of a quote in draft, sent or accepted: the quote's
// customer, notes, template and lines, today's date, the default due date and terms, and a link
// back to the quote, which becomes `invoiced`. Returns the invoice's id.
std::string convertQuoteToInvoice(const store::DomainContext& ctx, std::string_view quoteId);

// Requires `documents`. A new draft of `type` (the source's own when absent) with the source's
// customer, notes, terms, template and lines, a new number, today's date and the default due date.
std::string duplicateDocument(const store::DomainContext& ctx, std::string_view documentId,
                              const std::optional<std::string>& type = std::nullopt);

}  // namespace qasirola::documents
