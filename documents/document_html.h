#pragma once

#include <map>
#include <string>
#include <string_view>

#include "documents/document.h"
#include "store/database.h"

namespace qasirola::documents {

struct DocumentTemplate {
  std::string_view id;
  std::string_view label;
};

// The templates offered to users, in this order.
inline constexpr DocumentTemplate DOCUMENT_TEMPLATES[] = {
    {"modern", "عصري (Moderne)"},
    {"classic", "كلاسيكي (Classique)"},
    {"elegant", "أنيق (Élégant)"},
};
bool isDocumentTemplate(std::string_view id);

struct DocumentRenderOptions {
  std::string templateId;  // empty or unknown: the document's own, else the shop's, else "modern"
  std::string lang;        // "fr" or "ar"; empty: the shop's `doc_language`
  // Setting values that stand in for the stored ones, key by key (previews of unsaved settings).
  std::map<std::string, std::string> settings;
};

// The quote or invoice as a complete A4 HTML page in French or Arabic, with the shop's identity.
// Every text that comes from data is escaped.
std::string renderDocumentHtml(store::Database& db, const Document& document, const DocumentRenderOptions& options = {});

}  // namespace qasirola::documents
