#include "documents/document_conversion.h"

#include <cstdio>

#include "access/permissions.h"
#include "documents/document_create.h"
#include "documents/document_queries.h"
#include "documents/document_status.h"
#include "store/database.h"
#include "store/pos_error.h"

namespace qasirola::documents {
namespace {

// Thousandths as exact decimal text, read back to the same number.
std::string qtyText(std::int64_t qtyMilli) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(qtyMilli / 1000),
                static_cast<long long>(qtyMilli % 1000));
  return text;
}

// The customer, the notes, the template and the lines of a stored document, to be created again.
// Dates are left out, so the copy takes today's date and the default term.
DocumentInput copyOf(const Document& source, std::string type) {
  DocumentInput input{.type = std::move(type),
                      .customerId = source.customerId,
                      .customerName = source.customerName,
                      .customerPhone = source.customerPhone,
                      .customerAddress = source.customerAddress,
                      .customerIce = source.customerIce,
                      .notes = source.notes,
                      .templateId = source.templateId};
  for (const auto& line : source.lines) {
    input.lines.push_back({.productId = line.productId,
                           .name = line.name,
                           .description = line.description,
                           .unit = line.unit,
                           .qty = qtyText(line.qtyMilli),
                           .unitPrice = line.unitPrice,
                           .discountBp = line.discountBp,
                           .taxRate = line.taxRate});
  }
  return input;
}

}  // namespace

std::string convertQuoteToInvoice(const store::DomainContext& ctx, std::string_view quoteId) {
  access::requirePermission(ctx, "documents");
  return ctx.db.tx([&] {
    const auto quote = getDocument(ctx, quoteId);
    if (quote.type != "quote") throw store::PosError("ليس عرض سعر.");
    if (quote.status == "invoiced" || quote.status == "cancelled" || quote.status == "rejected") {
      throw store::PosError("لا يمكن تحويل هذا العرض.");
    }
    // The quote's prices keep the tax mode they were written in.
    const auto invoiceId = createDocument(ctx, copyOf(quote, "invoice"), quote.pricesIncludeTax);
    ctx.db.run("UPDATE documents SET source_doc_id = ? WHERE id = ?", store::Params::array({quote.id, invoiceId}));
    storeStatus(ctx, quote, "invoiced");
    return invoiceId;
  });
}

std::string duplicateDocument(const store::DomainContext& ctx, std::string_view documentId,
                              const std::optional<std::string>& type) {
  access::requirePermission(ctx, "documents");
  return ctx.db.tx([&] {
    const auto source = getDocument(ctx, documentId);
    auto input = copyOf(source, type.value_or(source.type));
    input.terms = source.terms;
    return createDocument(ctx, input, source.pricesIncludeTax);
  });
}

}  // namespace qasirola::documents
