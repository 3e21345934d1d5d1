#pragma once

#include <optional>
#include <string>
#include <vector>

#include "documents/document_totals.h"
#include "store/context.h"

namespace qasirola::documents {

// What the editor (or a remote command) sends to create or update a document. Optional texts are
// empty when absent.
struct DocumentInput {
  std::string type{};  // "quote" or "invoice"; read on creation only
  std::string customerId{};
  std::string customerName{};
  std::string customerPhone{};
  std::string customerAddress{};
  std::string customerIce{};
  std::string issueDate{};  // yyyy-mm-dd; empty: today on creation, unchanged on update
  std::string dueDate{};    // yyyy-mm-dd; empty: the default term on creation, unchanged on update
  std::string notes{};
  std::optional<std::string> terms = std::nullopt;       // absent: the default, or unchanged on update
  std::optional<std::string> templateId = std::nullopt;  // "", "modern", "classic" or "elegant"; absent: unchanged
  std::string source{};                                  // "counter" (when empty) or "whatsapp"
  std::vector<DocumentLineInput> lines{};
};

// The texts of one checked line, trimmed.
struct LineTexts {
  std::string productId;
  std::string name;
  std::string description;
  std::string unit;
};

// A document input trimmed and judged, with its amounts at the prices flag it was checked with.
struct CheckedDocument {
  std::string customerId;
  std::string customerName;
  std::string customerPhone;
  std::string customerAddress;
  std::string customerIce;
  std::string issueDate;
  std::string dueDate;
  std::string notes;
  std::optional<std::string> terms;
  std::optional<std::string> templateId;
  std::string source;
  std::vector<LineTexts> lines;  // beside totals.lines, in the same order
  DocumentTotals totals;
};

// Validation shared by creation and update: the customer's name, at least one line, each line's
// name, quantity and price (the messages the editor shows), then dates, choices and text lengths.
// A customer link must name an existing customer.
CheckedDocument checkDocumentInput(store::Database& db, const DocumentInput& input, bool pricesIncludeTax);

// "quote" or "invoice"; PosError otherwise.
void requireDocumentType(std::string_view type);

}  // namespace qasirola::documents
