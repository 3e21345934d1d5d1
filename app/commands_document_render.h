#pragma once

#include <functional>
#include <optional>
#include <string>

#include "documents/document.h"
#include "store/context.h"

namespace qasirola::app {

class CommandRegistry;
class Session;

// Reads one stored quote or invoice with its lines in position order; none when there is none.
using DocumentLoader =
    std::function<std::optional<documents::Document>(const store::DomainContext& ctx, const std::string& documentId)>;

// renderDocumentHtml (a stored document, read through `loadDocument`) and renderSampleInvoice (the
// settings screen's preview).
void addDocumentRenderCommands(CommandRegistry& registry, Session& session, DocumentLoader loadDocument);

}  // namespace qasirola::app
