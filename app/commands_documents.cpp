/*
 * Registers the commands for quotes and invoices: create, edit, change status, pay, convert,
 * duplicate, invoice a sale, read, list and compute totals. Requests become documents structs
 * through lineInputs and documentInput, and results become JSON through documentRow, lineRow and
 * totalsJson. Commands that change something go through addGuarded and ask the permission again;
 * the reads take their context from the session. Stored rows use snake_case keys and computed
 * totals camelCase, and callers depend on both.
 */
#include <optional>
#include <string>

#include "access/permissions.h"
#include "app/args.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/guarded.h"
#include "app/session.h"
#include "catalog/amounts.h"
#include "documents/document_conversion.h"
#include "documents/document_create.h"
#include "documents/document_input.h"
#include "documents/document_payment.h"
#include "documents/document_queries.h"
#include "documents/document_status.h"
#include "documents/document_totals.h"
#include "documents/document_update.h"
#include "documents/invoice_from_sale.h"
#include "store/database.h"
#include "store/pos_error.h"

namespace qasirola::app {
namespace {

// Used by addGuarded, by the check in each guarded handler and by invoiceApproval, so the approval
// is for the same permission the handler then asks.
constexpr const char* PERM = "documents";

// Serves both saving and the editor's live totals, so the two read a line in the same way.
std::vector<documents::DocumentLineInput> lineInputs(const Json& args) {
  std::vector<documents::DocumentLineInput> lines;
  for (const auto& line : recordList(args, "lines")) {
    // Texts fall back to "", but quantity, price, discount and tax rate go on as raw JSON. The
    // documents code therefore sees exactly what was typed and decides itself what an absent or
    // unreadable number means.
    lines.push_back({.productId = optionalText(line, "productId").value_or(""),
                     .name = optionalText(line, "name").value_or(""),
                     .description = optionalText(line, "description").value_or(""),
                     .unit = optionalText(line, "unit").value_or(""),
                     .qty = rawArg(line, "qty"),
                     .unitPrice = rawArg(line, "unitPrice"),
                     .discountBp = rawArg(line, "discountBp"),
                     .taxRate = rawArg(line, "taxRate")});
  }
  return lines;
}

// Reads everything from the nested "input" record, lines included; the documentId of an update
// stays outside it. Terms and template remain optional, so "not sent" differs from an empty text
// there, while the other texts become "" when absent.
documents::DocumentInput documentInput(const Json& args) {
  const Json& input = argRecord(args, "input");
  return {.type = optionalText(input, "type").value_or(""),
          .customerId = optionalText(input, "customerId").value_or(""),
          .customerName = optionalText(input, "customerName").value_or(""),
          .customerPhone = optionalText(input, "customerPhone").value_or(""),
          .customerAddress = optionalText(input, "customerAddress").value_or(""),
          .customerIce = optionalText(input, "customerIce").value_or(""),
          .issueDate = optionalText(input, "issueDate").value_or(""),
          .dueDate = optionalText(input, "dueDate").value_or(""),
          .notes = optionalText(input, "notes").value_or(""),
          .terms = optionalText(input, "terms"),
          .templateId = optionalText(input, "template"),
          .source = optionalText(input, "source").value_or(""),
          .lines = lineInputs(input)};
}

// The stored row in its own column names; absent texts are "".
Json documentRow(const documents::Document& d) {
  // The lines are left out: getDocument sends them beside this row and listDocuments does without
  // them. The prices flag is 1 or 0 here, but a true boolean in totalsJson.
  return {{"id", d.id},
          {"type", d.type},
          {"year", d.year},
          {"number", d.number},
          {"ref", d.ref},
          {"status", d.status},
          {"customer_id", d.customerId},
          {"customer_name", d.customerName},
          {"customer_phone", d.customerPhone},
          {"customer_address", d.customerAddress},
          {"customer_ice", d.customerIce},
          {"issue_date", d.issueDate},
          {"due_date", d.dueDate},
          {"subtotal", d.subtotal},
          {"discount", d.discount},
          {"tax", d.tax},
          {"total", d.total},
          {"paid", d.paid},
          {"prices_include_tax", d.pricesIncludeTax ? 1 : 0},
          {"notes", d.notes},
          {"terms", d.terms},
          {"template", d.templateId},
          {"source_doc_id", d.sourceDocId},
          {"sale_id", d.saleId},
          {"source", d.source},
          {"user_id", d.userId},
          {"created_at", d.createdAt},
          {"updated_at", d.updatedAt}};
}

// Carries what identifies and describes a stored line. The gross, net and discount amounts are not
// in it; only totalsJson gives those.
Json lineRow(const documents::DocumentLine& line) {
  return {{"id", line.id},
          {"position", line.position},
          {"product_id", line.productId},
          {"name", line.name},
          {"description", line.description},
          {"unit", line.unit},
          {"qty_milli", line.qtyMilli},
          {"unit_price", line.unitPrice},
          {"discount_bp", line.discountBp},
          {"tax_rate", line.taxRate},
          {"tax", line.tax},
          {"total", line.total}};
}

// Computed lines may not be stored yet, so they have no id or name; the caller matches them to its
// own lines by position.
Json totalsJson(const documents::DocumentTotals& totals) {
  Json lines = Json::array();
  for (const auto& line : totals.lines) {
    lines.push_back({{"position", line.position},
                     {"qtyMilli", line.qtyMilli},
                     {"gross", line.gross},
                     {"discount", line.discount},
                     {"discountBp", line.discountBp},
                     {"taxRate", line.taxRate},
                     {"tax", line.tax},
                     {"total", line.total},
                     {"net", line.net}});
  }
  return {{"lines", std::move(lines)},
          {"discount", totals.discount},
          {"tax", totals.tax},
          {"total", totals.total},
          {"subtotal", totals.subtotal},
          {"pricesIncludeTax", totals.pricesIncludeTax}};
}

// The double braces matter: for the id "d7" they build the object {"id": "d7"}, while single
// braces would build the array ["id", "d7"].
Json idReply(const std::string& id) { return {{"id", id}}; }

// What a manager approves: the invoice of this very sale, named by its number.
ApprovalSubject invoiceApproval(const store::DomainContext& ctx, const Json& args) {
  const auto number = ctx.db.value("SELECT number FROM sales WHERE id = ?", store::Value::array({argText(args, "saleId")}));
  // An unknown sale is refused here, before there is anything for a manager to approve.
  if (number.is_null()) throw store::PosError("الفاتورة غير موجودة.");
  // dump writes the number as JSON, so the integer 142 reads "#142"; a text value would appear
  // with its quotation marks.
  return {PERM, "فاتورة رسمية للبيع #" + number.dump()};
}

}  // namespace

// The four reads at the end hold the session by reference, so it must outlive the registry. They
// ask no documents permission themselves and pass the context, or its database, to the documents
// code.
void addDocumentCommands(CommandRegistry& registry, Session& session) {
  addGuarded(registry, session, "createDocument", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, PERM);
    return idReply(documents::createDocument(ctx, documentInput(args)));
  });

  // Takes the same full record as createDocument. An edit should send every field: notes left out
  // reach updateDocument as "", not as "unchanged".
  addGuarded(registry, session, "updateDocument", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, PERM);
    documents::updateDocument(ctx, argText(args, "documentId"), documentInput(args));
    return Json(nullptr);
  });

  // The status is passed on as sent; no list of allowed values or transitions is checked here.
  addGuarded(registry, session, "setDocumentStatus", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, PERM);
    documents::setDocumentStatus(ctx, argText(args, "documentId"), argText(args, "status"));
    return Json(nullptr);
  });

  // Takes no amount, only the document and the method, so a caller cannot state how much is paid.
  addGuarded(registry, session, "recordDocumentPayment", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, PERM);
    documents::recordDocumentPayment(ctx, argText(args, "documentId"), argText(args, "method"));
    return Json(nullptr);
  });

  addGuarded(registry, session, "convertQuoteToInvoice", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, PERM);
    // The reply holds the id the conversion returns, which the caller should use from then on in
    // place of the one it sent.
    return idReply(documents::convertQuoteToInvoice(ctx, argText(args, "documentId")));
  });

  addGuarded(registry, session, "duplicateDocument", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, PERM);
    // The type stays optional, so duplicateDocument can tell a request for a certain type from one
    // that names none.
    return idReply(documents::duplicateDocument(ctx, argText(args, "documentId"), optionalText(args, "type")));
  });

  // Asked from the sales history by anybody at the till; a cashier needs a manager's PIN.
  addGuarded(registry, session, "invoiceFromSale", PERM, [](const store::DomainContext& ctx, const Json& args) {
    access::requirePermission(ctx, PERM);
    // The customer record is read as a required argument, but each field in it may be missing and
    // then becomes "".
    const Json& customer = argRecord(args, "customer");
    return idReply(documents::invoiceFromSale(ctx, argText(args, "saleId"),
                                              {.name = optionalText(customer, "name").value_or(""),
                                               .phone = optionalText(customer, "phone").value_or(""),
                                               .address = optionalText(customer, "address").value_or(""),
                                               .ice = optionalText(customer, "ice").value_or("")}));
  }, invoiceApproval);

  registry.addSync("getDocument", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    // The result is used without a test for absence, so getDocument has to deal with an unknown id
    // itself; this command has no null reply.
    const auto document = documents::getDocument(ctx, argText(args, "documentId"));
    Json lines = Json::array();
    for (const auto& line : document.lines) lines.push_back(lineRow(line));
    return Json{{"document", documentRow(document)}, {"lines", std::move(lines)}};
  });

  registry.addSync("listDocuments", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    // Absent status and search become "", and an absent limit stays empty for listDocuments to
    // handle. The type is a plain text, with no fallback here.
    const auto list = documents::listDocuments(ctx,
                                               {.type = argText(args, "type"),
                                                .status = optionalText(args, "status").value_or(""),
                                                .search = optionalText(args, "search").value_or(""),
                                                .limit = listLimit(args)});
    Json rows = Json::array();
    for (const auto& document : list) rows.push_back(documentRow(document));
    return rows;
  });

  registry.addSync("documentYearTotals", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    // A missing year is not taken as the current one: UNREADABLE_NUMBER is handed on in its place,
    // and documentYearTotals deals with it.
    const auto totals = documents::documentYearTotals(ctx, argText(args, "type"),
                                                      wholeArg(args, "year").value_or(catalog::UNREADABLE_NUMBER));
    return Json{{"count", totals.count}, {"total", totals.total}, {"paid", totals.paid}, {"unpaid", totals.unpaid}};
  });

  // The editor's live totals, with the prices flag of the document being edited or else the shop's.
  registry.addSync("computeDocumentTotals", [&session](const Json& args) {
    const auto ctx = session.requireContext();
    bool pricesIncludeTax = documents::shopPricesIncludeTax(ctx.db);
    // An empty documentId counts as a new document. With "" the shop's flag is kept; with "d7" the
    // flag stored on d7 replaces it, even if the shop's setting differs today.
    if (const auto documentId = optionalText(args, "documentId"); documentId && !documentId->empty()) {
      pricesIncludeTax = documents::getDocument(ctx, *documentId).pricesIncludeTax;
    }
    // The lines are read from the top level of the arguments here, not from "input" as in a save.
    // The totals are only returned; this handler stores nothing.
    return totalsJson(documents::computeDocumentTotals(lineInputs(args), pricesIncludeTax));
  });
}

}  // namespace qasirola::app
