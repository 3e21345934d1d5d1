/*
 * Stores photos as evidence for cash moves, expenses, products and documents, and reads them back.
 * addAttachment checks the caller's right, the record, the sizes, the note, the source and the
 * image before it opens a transaction that writes the row and its journal entry. The image is kept
 * as base64 text beside its mime type, which lets attachmentDataUrl rebuild a data URL from a row
 * by joining the two.
 */
#include "documents/attachments.h"

#include "access/permissions.h"
#include "catalog/decimal.h"
#include "catalog/text_limits.h"
#include "store/clock.h"
#include "store/journal.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::documents {
namespace {

// The table of each kind of record a photo may prove.
std::optional<std::string_view> tableOf(std::string_view refType) {
  // A table name cannot be bound as an SQL parameter, so addAttachment puts it into the query
  // text. It comes from these literals and not from the input; a new kind of record needs its line
  // here.
  if (refType == "cash_move") return "cash_moves";
  if (refType == "expense") return "expenses";
  if (refType == "product") return "products";
  if (refType == "document") return "documents";
  return std::nullopt;
}

// Largest side of a photo in pixels, far above what shrinking leaves.
constexpr std::int64_t MAX_PIXELS = 100'000;

store::Value optionalValue(const auto& v) { return v ? store::Value(*v) : store::Value(nullptr); }

}  // namespace

// One of the three rights is enough whatever the record's type, so a photo of a product is also
// accepted from someone who holds only `expenses`.
void requireAttachmentRight(const store::DomainContext& ctx) {
  if (!access::can(ctx, "cash_moves") && !access::can(ctx, "expenses") && !access::can(ctx, "documents")) {
    throw store::PosError("ليست لديك صلاحية لهذه العملية.", "forbidden");
  }
}

std::string addAttachment(const store::DomainContext& ctx, const AttachmentInput& input) {
  requireAttachmentRight(ctx);
  const auto table = tableOf(input.refType);
  if (!table) throw store::PosError("نوع السجل المرفق غير معروف.");
  const std::string exists = "SELECT 1 FROM " + std::string(*table) + " WHERE id = ?";
  if (!ctx.db.get(exists, store::Params::array({input.refId}))) throw store::PosError("السجل المرفق غير موجود.");
  // Width and height are optional and checked separately; 0 and MAX_PIXELS themselves are
  // accepted. They are the caller's figures, stored as given.
  for (const auto& side : {input.width, input.height}) {
    if (side && (*side < 0 || *side > MAX_PIXELS)) throw store::PosError("صيغة الصورة غير مدعومة.");
  }
  if (input.note) catalog::requireLength(*input.note, catalog::NOTE_MAX_CHARS, catalog::NOTE_TOO_LONG);
  // An absent source is stored as "counter" below, but one that is present must match exactly, so
  // an empty text is refused.
  if (input.source && *input.source != "counter" && *input.source != "whatsapp") {
    throw store::PosError("مصدر الصورة غير معروف.");
  }
  const auto image = catalog::readImageDataUrl(store::trimText(input.dataUrl));
  if (!image) throw store::PosError("صيغة الصورة غير مدعومة.");
  const auto bytes = image->bytes;
  // The limit applies to the byte count reported by the image reader, the same figure that goes
  // into the row and the journal.
  if (bytes > MAX_ATTACHMENT_BYTES) throw store::PosError("الصورة كبيرة جداً.");

  auto& db = ctx.db;
  // The row and its journal entry share one transaction, so neither is kept without the other.
  return db.tx([&] {
    const std::string id = store::newId();
    db.run(
        "INSERT INTO attachments (id, ref_type, ref_id, mime, data, width, height, bytes, note, source, user_id, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        store::Params::array({id, input.refType, input.refId, image->mime, image->base64, optionalValue(input.width),
                              optionalValue(input.height), bytes, optionalValue(input.note),
                              input.source.value_or("counter"), ctx.actor.id, store::ctxNow(ctx)}));
    store::appendJournal(ctx, "attachment", id,
                         {{"refType", input.refType}, {"refId", input.refId}, {"bytes", bytes}});
    return id;
  });
}

std::vector<store::Row> listAttachments(store::Database& db, std::string_view refType, std::string_view refId) {
  // rowid settles the order of photos that carry the same created_at.
  return db.all("SELECT * FROM attachments WHERE ref_type = ? AND ref_id = ? ORDER BY created_at, rowid",
                store::Params::array({refType, refId}));
}

std::optional<store::Row> getAttachment(store::Database& db, std::string_view attachmentId) {
  return db.get("SELECT * FROM attachments WHERE id = ?", store::Params::array({attachmentId}));
}

std::string attachmentDataUrl(const store::Row& attachment) {
  return "data:" + attachment.value("mime", std::string()) + ";base64," + attachment.value("data", std::string());
}

}  // namespace qasirola::documents
