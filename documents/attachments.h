#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/image_data_url.h"
#include "store/context.h"
#include "store/database.h"

namespace qasirola::documents {

inline constexpr std::int64_t MAX_ATTACHMENT_BYTES = catalog::MAX_PHOTO_BYTES;

struct AttachmentInput {
  std::string refType;  // "cash_move", "expense", "product", "document"
  std::string refId;    // must name an existing record of that type
  std::string dataUrl;  // "data:image/jpeg|png|webp;base64,…"
  std::optional<std::int64_t> width{};
  std::optional<std::int64_t> height{};
  std::optional<std::string> note{};
  std::optional<std::string> source{};  // "counter" by default, "whatsapp"
};

// Any one of `cash_moves`, `expenses`, `documents`, an approver's counting.
void requireAttachmentRight(const store::DomainContext& ctx);

// Requires any one of `cash_moves`, `expenses`, `documents` (an approver's counts); journals
// `attachment`. Returns the new attachment id. Attachments are never changed or deleted.
std::string addAttachment(const store::DomainContext& ctx, const AttachmentInput& input);
// The record's attachments, oldest first.
std::vector<store::Row> listAttachments(store::Database& db, std::string_view refType, std::string_view refId);
std::optional<store::Row> getAttachment(store::Database& db, std::string_view attachmentId);
// "data:{mime};base64,{data}" of an attachment row.
std::string attachmentDataUrl(const store::Row& attachment);

}  // namespace qasirola::documents
