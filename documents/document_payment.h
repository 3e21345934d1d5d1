#pragma once

#include <string_view>

#include "store/context.h"

namespace qasirola::documents {

// Requires `documents`, and `cash_moves` for cash. Pays an issued invoice in full by `method`
// ("cash", "card" or "transfer"): cash goes into the open session's drawer as a cash move in the same
// transaction (a refused move leaves the invoice issued). Sets `paid` = `total` and the status
// `paid`; journals `document_paid`.
void recordDocumentPayment(const store::DomainContext& ctx, std::string_view documentId, std::string_view method);

}  // namespace qasirola::documents
