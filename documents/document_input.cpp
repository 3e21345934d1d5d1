/*
 * Turns the raw texts and lines of a quote or an invoice into a CheckedDocument ready to be
 * stored, or throws a PosError at the first rule that fails. Each text is trimmed before it is
 * judged, so blanks alone count as empty and the limits apply to what remains. The checks run in a
 * fixed order, and that order decides which message is thrown when several things are wrong. The
 * database is only read, for the customer link, and that comes last, after the checks that need no
 * query.
 */
#include "documents/document_input.h"

#include "catalog/text_limits.h"
#include "documents/document_dates.h"
#include "store/database.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::documents {
namespace {

std::string trimmed(std::string_view text) { return std::string(store::trimText(text)); }

// An optional date: empty when blank, else a real calendar date.
std::string dateOrEmpty(std::string_view text, const char* message) {
  std::string date = trimmed(text);
  if (!date.empty() && !isCalendarDate(date)) throw store::PosError(message);
  return date;
}

}  // namespace

// checkDocumentInput does not look at the type, so a caller that takes one from outside has to
// call this itself.
void requireDocumentType(std::string_view type) {
  if (type != "quote" && type != "invoice") throw store::PosError("نوع الوثيقة غير معروف.");
}

CheckedDocument checkDocumentInput(store::Database& db, const DocumentInput& input, bool pricesIncludeTax) {
  using namespace catalog;
  CheckedDocument out;
  out.customerName = trimmed(input.customerName);
  if (out.customerName.empty()) throw store::PosError("اكتب اسم الزبون.");
  requireLength(out.customerName, NAME_MAX_CHARS, NAME_TOO_LONG);
  if (input.lines.empty()) throw store::PosError("أضف سطراً واحداً على الأقل.");
  if (input.lines.size() > DOCUMENT_LINES_MAX) throw store::PosError("عدد الأسطر كبير جداً (1000 على الأكثر).");

  std::vector<LineAmounts> amounts;
  for (std::size_t i = 0; i < input.lines.size(); ++i) {
    const auto& line = input.lines[i];
    LineTexts texts{trimmed(line.productId), trimmed(line.name), trimmed(line.description), trimmed(line.unit)};
    if (texts.name.empty()) throw store::PosError("كل سطر يحتاج تسمية.");
    requireLength(texts.name, NOTE_MAX_CHARS, NOTE_TOO_LONG);
    // Lines are numbered from 1 here, so the first line, i = 0, is passed as 1.
    amounts.push_back(lineAmounts(line, texts.name, static_cast<int>(i + 1), pricesIncludeTax));
    requireLength(texts.description, NOTE_MAX_CHARS, NOTE_TOO_LONG);
    requireLength(texts.unit, CODE_MAX_CHARS, CODE_TOO_LONG);
    requireLength(texts.productId, CODE_MAX_CHARS, CODE_TOO_LONG);
    // One push here and one to amounts per turn keep the two lists in step; replaceDocumentLines
    // later pairs them by index.
    out.lines.push_back(std::move(texts));
  }
  out.totals = sumLines(std::move(amounts), pricesIncludeTax);

  out.issueDate = dateOrEmpty(input.issueDate, "تاريخ الوثيقة غير صالح.");
  out.dueDate = dateOrEmpty(input.dueDate, "تاريخ الاستحقاق غير صالح.");

  // An absent template stays absent, while a blank one becomes a present empty text, so the two
  // remain distinct for the caller.
  if (input.templateId) {
    out.templateId = trimmed(*input.templateId);
    if (*out.templateId != "" && *out.templateId != "modern" && *out.templateId != "classic" &&
        *out.templateId != "elegant") {
      throw store::PosError("قالب الوثيقة غير معروف.");
    }
  }
  out.source = trimmed(input.source);
  if (out.source.empty()) out.source = "counter";
  if (out.source != "counter" && out.source != "whatsapp") throw store::PosError("مصدر الوثيقة غير معروف.");

  out.customerPhone = trimmed(input.customerPhone);
  out.customerAddress = trimmed(input.customerAddress);
  out.customerIce = trimmed(input.customerIce);
  out.notes = trimmed(input.notes);
  if (input.terms) out.terms = trimmed(*input.terms);
  requireLength(out.customerPhone, CODE_MAX_CHARS, CODE_TOO_LONG);
  requireLength(out.customerIce, CODE_MAX_CHARS, CODE_TOO_LONG);
  requireLength(out.customerAddress, NOTE_MAX_CHARS, NOTE_TOO_LONG);
  requireLength(out.notes, NOTE_MAX_CHARS, NOTE_TOO_LONG);
  if (out.terms) requireLength(*out.terms, NOTE_MAX_CHARS, NOTE_TOO_LONG);

  out.customerId = trimmed(input.customerId);
  if (!out.customerId.empty() &&
      !db.get("SELECT 1 FROM customers WHERE id = ?", store::Params::array({out.customerId}))) {
    throw store::PosError("الزبون غير موجود.");
  }
  return out;
}

}  // namespace qasirola::documents
