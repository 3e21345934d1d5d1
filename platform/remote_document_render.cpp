/*
 * Loads a document by its id under a built-in owner identity, so no signed-in user is needed, and
 * returns its HTML.
 */
#include "documents/document_html.h"
#include "documents/document_queries.h"
#include "platform/remote_commands.h"

namespace qasirola::platform {

std::string renderRemoteDocument(store::Database& db, std::string_view documentId) {
  const store::DomainContext ctx{db, {"render", "render", "owner"}, std::nullopt, {}};
  return documents::renderDocumentHtml(db, documents::getDocument(ctx, documentId));
}

}  // namespace qasirola::platform
