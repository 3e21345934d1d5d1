#pragma once

#include <string_view>

#include "documents/document.h"
#include "store/context.h"

namespace qasirola::documents {

// The changes a user may make with setDocumentStatus. Conversion (quote → invoiced) and payment
// (issued → paid) have their own operations and are not among them.
bool statusChangeAllowed(std::string_view type, std::string_view from, std::string_view to);

// Requires `documents`. Moves the document to `status` when the table allows it, else
// "هذا التغيير غير مسموح."; journals `document_status`.
void setDocumentStatus(const store::DomainContext& ctx, std::string_view documentId, std::string_view status);

// Stores the new status with `updated_at` and journals `document_status`, inside the caller's
// transaction; the caller has judged the change.
void storeStatus(const store::DomainContext& ctx, const Document& document, std::string_view status);

}  // namespace qasirola::documents
