/*
 * Carries out one command sent through the messaging service and reports the outcome. The command
 * is checked, the acting owner is found and the journal is consulted; only then does a handler,
 * chosen by kind, run in a transaction. The handler's records, its link row in remote_refs and the
 * journal entry commit together, so a journal entry proves the command took effect. The link row
 * lets a later "attach" command find what an earlier one created. Errors are raised as exceptions
 * inside and turned into a "failed" result at the outer edge.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "accounts/cash_categories.h"
#include "accounts/cash_moves.h"
#include "accounts/expenses.h"
#include "accounts/suppliers.h"
#include "catalog/amounts.h"
#include "catalog/image_data_url.h"
#include "catalog/products.h"
#include "catalog/text_limits.h"
#include "documents/attachments.h"
#include "documents/document_create.h"
#include "documents/document_queries.h"
#include "documents/document_status.h"
#include "platform/remote_commands.h"
#include "platform/remote_values.h"
#include "store/clock.h"
#include "store/journal.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::platform {
namespace {

using nlohmann::json;
using store::Params;
using store::PosError;

constexpr const char* NO_OWNER = "لا يوجد مالك في البرنامج.";
constexpr const char* UNEXPECTED = "خطأ غير متوقع في البرنامج.";
// Must stay identical to the text raised when no cash session is open: the final catch compares
// against it to choose the remote wording below.
constexpr const char* NO_SESSION = "افتح الصندوق أولاً.";
constexpr const char* NO_SESSION_REMOTE = "الصندوق مسدود فالمحل: افتحه ثم أعد الطلب.";
constexpr const char* BAD_VALUE = "قيمة غير صالحة في الأمر.";
constexpr const char* NO_ID = "أمر بدون معرّف.";
// Longest sender name kept, in characters; it is repeated in the actor name and in notes.
constexpr std::size_t BY_CHARS = 40;
// Most lines taken from one document command; further ones are not read.
constexpr std::size_t DOCUMENT_LINES = 30;

// A text field as text: numbers as written, absent as empty; lists and records are refused.
std::string textValue(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  if (value.is_number()) return value.dump();
  throw PosError(BAD_VALUE);
}

// A number rounded to whole units within ±max; `absent` when missing. Anything else is refused.
std::optional<std::int64_t> rounded(const json& value, std::optional<std::int64_t> absent, std::int64_t max) {
  if (value.is_null()) return absent;
  if (!value.is_number()) throw PosError(BAD_VALUE);
  const double number = value.get<double>();
  if (!std::isfinite(number) || std::fabs(number) > static_cast<double>(max)) throw PosError(BAD_VALUE);
  // Whole numbers are returned as they are. Fractions round to the nearest unit, with halves away
  // from zero: 12.5 gives 13 and -12.5 gives -13.
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return static_cast<std::int64_t>(std::llround(number));
}

// Dereferencing is sound because `absent` is always given here: rounded either returns a number or
// throws.
std::int64_t money(const json& value, std::int64_t absent) { return *rounded(value, absent, catalog::MONEY_MAX); }

// The photo that came with a command. No dataUrl and no fetchFailed means none was sent;
// fetchFailed means there was one but it could not be brought over.
struct Proof {
  std::optional<std::string> dataUrl;
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  bool fetchFailed = false;
};

// Reads the optional "proof" record. A missing one gives an empty Proof, while one of the wrong
// type fails the command.
Proof proofOf(const json& command) {
  const auto& proof = member(command, "proof");
  Proof out;
  if (proof.is_null()) return out;
  if (!proof.is_object()) throw PosError(BAD_VALUE);
  const auto& dataUrl = member(proof, "data_url");
  if (dataUrl.is_string() && !dataUrl.get_ref<const std::string&>().empty()) out.dataUrl = dataUrl.get<std::string>();
  else if (!dataUrl.is_null() && !dataUrl.is_string()) throw PosError(BAD_VALUE);
  // The dimensions are only extra information: one outside 1 to 100000 is left unset and does not
  // fail the command.
  out.width = catalog::wholeIn(member(proof, "width"), 1, 100'000);
  out.height = catalog::wholeIn(member(proof, "height"), 1, 100'000);
  // Only a JSON true counts, not 1 or "true". The flag is looked for in the proof and beside it in
  // the command.
  out.fetchFailed = member(proof, "proof_error") == true || member(command, "proof_error") == true;
  return out;
}

// Files the photo under the record just created or found; does nothing without one, so handlers
// can call it unconditionally.
void attachProof(const store::DomainContext& ctx, const Proof& proof, const std::string& refType,
                 const std::string& refId) {
  if (!proof.dataUrl) return;
  documents::addAttachment(
      ctx, {refType, refId, *proof.dataUrl, proof.width, proof.height, std::string("WhatsApp"), std::string("whatsapp")});
}

// Remembers which record a command produced. It runs in the handler's transaction, so a rolled
// back command leaves no link.
void linkCommand(store::Database& db, const std::string& commandId, const char* refType, const std::string& refId,
                 const std::string& now) {
  db.run("INSERT OR REPLACE INTO remote_refs (command_id, ref_type, ref_id, created_at) VALUES (?, ?, ?, ?)",
         Params::array({commandId, refType, refId, now}));
}

std::optional<store::Row> linkOf(store::Database& db, const std::string& commandId) {
  return db.get("SELECT ref_type, ref_id FROM remote_refs WHERE command_id = ?", Params::array({commandId}));
}

// The journal is the test, not remote_refs, because some kinds, such as "supplier" and "attach",
// write no link.
bool alreadyApplied(store::Database& db, const std::string& commandId) {
  return db.get("SELECT 1 FROM journal WHERE type = 'remote_command' AND ref_id = ? LIMIT 1",
                Params::array({commandId}))
      .has_value();
}

// Fills in the document's id, reference and type, with the reference as the message. Used for a
// new document and for a repeated command, so both get the same kind of answer.
void describeDocument(const store::DomainContext& ctx, const std::string& documentId, RemoteCommandResult& result) {
  const auto document = documents::getDocument(ctx, documentId);
  result.docId = document.id;
  result.docRef = document.ref;
  result.docType = document.type;
  result.message = document.ref;
}

// What a command does, by kind, inside the caller's transaction.
struct Command {
  // These references point into executeRemoteCommand's local variables; a Command must not outlive
  // that call.
  const store::DomainContext& ctx;
  const std::string& id;
  const json& payload;
  const Proof& proof;
  const std::string& by;
  const std::string& note;
  const std::string& reason;
  RemoteCommandResult& result;

  // The kind is "in" or "out". A missing amount is passed on as 0, leaving recordCashMove to judge
  // it.
  void cashMove(const std::string& kind) {
    accounts::CashMoveInput input;
    input.kind = kind;
    input.amount = money(member(payload, "amount"), 0);
    input.reason = note;
    input.category = accounts::cashMoveCategoryFromText(kind, reason);
    input.source = "whatsapp";
    const auto moveId = accounts::recordCashMove(ctx, input);
    linkCommand(ctx.db, id, "cash_move", moveId, store::ctxNow(ctx));
    attachProof(ctx, proof, "cash_move", moveId);
  }

  void expense() {
    const auto category = textValue(member(payload, "category"));
    // A category outside the fixed list is filed under OTHER_CATEGORY, so an unknown word does not
    // lose the expense.
    const bool known = std::find(accounts::EXPENSE_CATEGORIES.begin(), accounts::EXPENSE_CATEGORIES.end(),
                                 category) != accounts::EXPENSE_CATEGORIES.end();
    accounts::ExpenseInput input;
    input.category = known ? category : std::string(accounts::OTHER_CATEGORY);
    input.amount = money(member(payload, "amount"), 0);
    input.method = "cash";
    input.note = note;
    input.source = "whatsapp";
    const auto expenseId = accounts::recordExpense(ctx, input);
    linkCommand(ctx.db, id, "expense", expenseId, store::ctxNow(ctx));
    attachProof(ctx, proof, "expense", expenseId);
  }

  void product() {
    catalog::ProductInput input;
    input.name = std::string(catalog::cutText(textValue(member(payload, "name")), catalog::NAME_MAX_CHARS));
    input.price = money(member(payload, "price"), 0);
    input.cost = money(member(payload, "cost"), 0);
    // A negative quantity becomes 0 and a fraction is rounded first: -3 gives 0, 2.6 gives 3.
    input.openingQty =
        static_cast<double>(std::max<std::int64_t>(0, *rounded(member(payload, "qty"), 0, catalog::STOCK_QTY_MAX)));
    // The photo becomes the product's picture; one that is not a usable image is left out, as if it
    // had not arrived.
    const auto photo = proof.dataUrl ? catalog::readImageDataUrl(*proof.dataUrl) : std::nullopt;
    // Both tests must pass: the text reads as an image and its size is within MAX_PHOTO_BYTES.
    const bool withPhoto = photo && photo->bytes <= catalog::MAX_PHOTO_BYTES;
    if (withPhoto) input.image = std::optional<std::string>(*proof.dataUrl);
    const auto productId = catalog::saveProduct(ctx, input);
    linkCommand(ctx.db, id, "product", productId, store::ctxNow(ctx));
    // The product is saved either way; this message tells the sender that the picture is missing.
    // When no photo was sent the message stays empty.
    if (proof.fetchFailed || (proof.dataUrl && !withPhoto)) result.message = "تزاد بلا صورة (ما وصلاتش)";
  }

  // Adds a photo to the record made by an earlier command, whose id is in "target". The kinds that
  // link a record are cash moves, expenses, products and documents.
  void attach() {
    const auto target = textValue(member(payload, "target"));
    // An empty target and an unknown one end alike: the command fails with a message that the
    // original operation has not arrived yet. As nothing is journalled, the same command can
    // succeed later.
    const auto link = target.empty() ? std::nullopt : linkOf(ctx.db, target);
    if (!link) throw PosError("العملية الأصلية لم تصل بعد لهذا الجهاز.");
    if (!proof.dataUrl) {
      throw PosError(proof.fetchFailed ? "تعذر جلب الصورة من واتساب، عاود صيفطها." : "الصورة غير موجودة.");
    }
    attachProof(ctx, proof, (*link)["ref_type"].get<std::string>(), (*link)["ref_id"].get<std::string>());
  }

  void supplier() {
    const auto phone = textValue(member(payload, "phone"));
    accounts::SupplierInput input;
    input.name = std::string(store::trimText(textValue(member(payload, "name"))));
    input.phone = phone.empty() ? std::string() : "+" + phone;
    input.note = "أضيف من واتساب (" + by + ")";
    accounts::saveSupplier(ctx, input);
  }

  // Creates a quote or an invoice, moves it to its sent or issued status and describes it in the
  // result. Any type other than "quote" becomes an invoice.
  void document() {
    documents::DocumentInput input;
    input.type = textValue(member(payload, "type")) == "quote" ? "quote" : "invoice";
    const auto& customer = member(payload, "customer");
    if (!customer.is_null() && !customer.is_object()) throw PosError(BAD_VALUE);
    input.customerName = textValue(member(customer, "name"));
    if (store::trimText(input.customerName).empty()) input.customerName = "Client";
    const auto phone = textValue(member(customer, "phone"));
    // Gives one leading "+" whether or not the number came with it.
    if (!phone.empty()) input.customerPhone = "+" + (phone.front() == '+' ? phone.substr(1) : phone);
    const auto lines = listMember(payload, "lines");
    if (!lines) throw PosError(BAD_VALUE);
    for (std::size_t i = 0; i < lines->size() && i < DOCUMENT_LINES; ++i) {
      const auto& line = (*lines)[i];
      if (!line.is_object()) throw PosError(BAD_VALUE);
      documents::DocumentLineInput entry;
      const auto productId = textValue(member(line, "id"));
      // A product id this shop does not know is dropped and the line goes in by its name and price
      // alone.
      if (!productId.empty() && ctx.db.get("SELECT 1 FROM products WHERE id = ?", Params::array({productId}))) {
        entry.productId = productId;
      }
      entry.name = textValue(member(line, "name"));
      const auto& qty = member(line, "qty");
      // The quantity is handed on as JSON, so a number, a text or null reaches createDocument;
      // lists, records and booleans stop here.
      if (qty.is_structured() || qty.is_boolean()) throw PosError(BAD_VALUE);
      entry.qty = qty;
      entry.unitPrice = money(member(line, "price"), 0);
      entry.taxRate = *rounded(member(line, "tax_rate"), 0, catalog::MONEY_MAX);
      input.lines.push_back(std::move(entry));
    }
    input.notes = "Créé via WhatsApp (" + by + ")";
    input.source = "whatsapp";
    const auto documentId = documents::createDocument(ctx, input);
    // Comes before the description and in the same transaction, so a failed status change also
    // undoes the document.
    documents::setDocumentStatus(ctx, documentId, input.type == "quote" ? "sent" : "issued");
    linkCommand(ctx.db, id, "document", documentId, store::ctxNow(ctx));
    describeDocument(ctx, documentId, result);
  }
};

}  // namespace

// The document fields are left out on purpose: they are for use on the till, not for the answer.
void to_json(json& out, const RemoteCommandResult& result) {
  out = {{"id", result.id}, {"status", result.status}};
  if (!result.message.empty()) out["message"] = result.message;
}

// Runs in a fixed order: validate, find the owner, answer repeats, then apply. The whole body sits
// in one try block, so bad input and unexpected errors alike come back as a result.
RemoteCommandResult executeRemoteCommand(const store::DomainContext& base, const json& command) {
  auto& db = base.db;
  RemoteCommandResult result;
  result.status = "failed";
  try {
    if (!command.is_object()) throw PosError(BAD_VALUE);
    // The id is read first so that later failures can be reported against it; without one the
    // result carries an empty id.
    result.id = textValue(member(command, "id"));
    if (result.id.empty()) throw PosError(NO_ID);
    const auto kind = textValue(member(command, "kind"));
    const auto from = textValue(member(command, "from"));
    const auto& payload = member(command, "payload");
    if (!payload.is_null() && !payload.is_object()) throw PosError(BAD_VALUE);

    auto by = textValue(member(payload, "by"));
    // Without a usable name the sender's number stands in for it.
    if (store::trimText(by).empty()) by = "+" + from;
    by = std::string(catalog::cutText(by, BY_CHARS));
    const auto owner =
        db.get("SELECT id FROM users WHERE role = 'owner' AND active = 1 ORDER BY created_at, rowid LIMIT 1");
    if (!owner) throw PosError(NO_OWNER);
    // The command acts with the owner's id and role, while the actor name shows that it came by
    // messaging and from whom. The clock of the calling context is kept.
    const store::DomainContext ctx{db, {(*owner)["id"].get<std::string>(), "واتساب · " + by, "owner"}, std::nullopt,
                                   base.now};

    // A repeated command counts as applied and runs no handler. This check comes before the
    // payload details are read, so a bad amount or proof can't turn a repeat into a failure.
    if (alreadyApplied(db, result.id)) {
      result.status = "applied";
      const auto link = linkOf(db, result.id);
      if (link && (*link)["ref_type"] == "document") {
        try {
          describeDocument(ctx, (*link)["ref_id"].get<std::string>(), result);
          return result;
        } catch (const PosError&) {
          // The document can no longer be read. The result is rebuilt to drop any fields already
          // filled in, and the general "already applied" message is used.
          result = RemoteCommandResult{result.id, "applied"};
        }
      }
      result.message = "سبق تطبيقه";
      return result;
    }

    const auto reason = textValue(member(payload, "reason"));
    const auto note = "📱 واتساب (" + by + ")" + (reason.empty() ? "" : " — " + reason);
    const Proof proof = proofOf(command);
    Command run{ctx, result.id, payload, proof, by, note, reason, result};
    // An exception from a handler, or from the journal entry at the end, leaves this block and
    // rolls back what was written in it.
    db.tx([&] {
      if (kind == "cash_in") run.cashMove("in");
      else if (kind == "cash_out") run.cashMove("out");
      else if (kind == "expense") run.expense();
      else if (kind == "product") run.product();
      else if (kind == "attach") run.attach();
      else if (kind == "supplier") run.supplier();
      else if (kind == "document") run.document();
      else throw PosError("أمر غير معروف لهذا الإصدار من البرنامج.");
      // Must stay inside the transaction: written apart, a crash between the two could apply the
      // command twice or mark one that never took effect.
      store::appendJournal(ctx, "remote_command", result.id, {{"kind", kind}, {"from", from}});
    });
    result.status = "applied";
  } catch (const PosError& error) {
    const std::string message = error.what();
    // A fresh result is built because a handler may have set a message or document fields before
    // the rollback; those would describe records that don't exist.
    result = RemoteCommandResult{result.id, "failed", message == NO_SESSION ? NO_SESSION_REMOTE : message};
  } catch (...) {
    result = RemoteCommandResult{result.id, "failed", UNEXPECTED};
  }
  return result;
}

}  // namespace qasirola::platform
