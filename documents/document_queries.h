#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/document.h"
#include "store/context.h"

namespace qasirola::documents {

inline constexpr const char* DOCUMENT_NOT_FOUND = "الوثيقة غير موجودة.";

// The document with its lines in position order, or nullopt.
std::optional<Document> findDocument(store::Database& db, std::string_view id);

// The same for a screen: no permission needed; "الوثيقة غير موجودة." when there is none.
Document getDocument(const store::DomainContext& ctx, std::string_view id);

struct DocumentQuery {
  std::string type;                        // "quote" or "invoice"
  std::string status{};                    // empty: every status
  std::string search{};                    // part of the reference, the customer's name or phone
  std::optional<std::int64_t> limit = {};  // 500 when absent, kept within 1..2000
};

// Documents of the type, newest first (year, then number, descending), without their lines.
std::vector<Document> listDocuments(const store::DomainContext& ctx, const DocumentQuery& query);

struct YearTotals {
  std::int64_t count = 0;
  std::int64_t total = 0;
  std::int64_t paid = 0;
  std::int64_t unpaid = 0;  // total less paid
};

// Over the documents of that type and year that are not cancelled.
YearTotals documentYearTotals(const store::DomainContext& ctx, std::string_view type, std::int64_t year);

}  // namespace qasirola::documents
