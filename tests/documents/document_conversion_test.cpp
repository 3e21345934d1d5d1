/*
 * Tests the two ways of making a document from another: converting a quote into an invoice, and
 * copying a document. Both keep the lines and take today's date and a new number, but they differ
 * in the rest. A conversion links back to the quote, closes it and applies the shop's terms, while
 * a copy has no link, keeps the source's terms and leaves the source as it was. The shared fixture
 * supplies the users, the settings and a today of 2026-03-01.
 */
#include <string>

#include "documents/document_conversion.h"
#include "documents/document_status.h"
#include "documents_fixture.h"

namespace qasirola::documents::testing {
namespace {

// The lines as the editor would show them again.
Json linesOf(const Document& d) {
  // Each line becomes an array of values, so one comparison covers them all. A field missing from
  // this list can be lost in a conversion without any test noticing.
  Json lines = Json::array();
  for (const auto& l : d.lines) {
    lines.push_back({l.position, l.productId, l.name, l.description, l.unit, l.qtyMilli, l.unitPrice, l.discountBp,
                     l.taxRate, l.tax, l.total});
  }
  return lines;
}

// Fills the optional fields with values unlike the defaults, so one that is dropped shows up.
// Quantities use a decimal comma: "1,5" is 1500 thousandths, and at 10000 less 10% (1000 basis
// points) that line is worth 13500. The 2025 date puts the quote in another year's number series
// than today.
DocumentInput richQuote() {
  DocumentInput in{.type = "quote",
                   .customerName = "Société Atlas",
                   .customerPhone = "0611223344",
                   .customerIce = "001234567000089",
                   .issueDate = "2025-06-01",
                   .notes = "Livraison comprise",
                   .terms = "Validité 15 jours",
                   .templateId = "elegant"};
  in.lines = {{.productId = "p-1", .name = "Chaise", .description = "Hêtre", .unit = "u", .qty = "1,5",
               .unitPrice = 10000, .discountBp = 1000, .taxRate = 2000},
              {.name = "Pose", .unit = "h", .qty = "0,125", .unitPrice = 30000}};
  return in;
}

TEST_F(DocumentsTest, AConvertedQuoteBecomesTodaysInvoiceWithTheShopsTerms) {
  // 45 days instead of 30, so that the due date below proves the setting was read.
  setting("invoice_due_days", "45");
  const auto quoteId = create(richQuote());
  setDocumentStatus(ownerCtx(), quoteId, "accepted");
  // Prices entered tax included stay so, even after the shop changes how it enters them.
  setting("prices_include_tax", "0");

  const auto invoiceId = convertQuoteToInvoice(ctxFor(manager), quoteId);
  const auto quote = doc(quoteId);
  const auto invoice = doc(invoiceId);
  EXPECT_EQ(quote.status, "invoiced");
  EXPECT_EQ(invoice.type, "invoice");
  EXPECT_EQ(invoice.ref, "FAC-2026-0001");
  EXPECT_EQ(invoice.status, "draft");
  EXPECT_EQ(invoice.sourceDocId, quoteId);
  EXPECT_EQ(invoice.issueDate, "2026-03-01");
  // 1 March plus 45 days: 30 days reach 31 March, 15 more reach 15 April.
  EXPECT_EQ(invoice.dueDate, "2026-04-15");
  // The quote's own "Validité 15 jours" is not carried over, whereas its notes are.
  EXPECT_EQ(invoice.terms, "Paiement à réception de la facture.");
  EXPECT_EQ(invoice.notes, quote.notes);
  EXPECT_EQ(invoice.templateId, "elegant");
  EXPECT_EQ(invoice.customerIce, quote.customerIce);
  EXPECT_EQ(invoice.customerPhone, quote.customerPhone);
  EXPECT_EQ(invoice.total, quote.total);
  EXPECT_EQ(invoice.tax, quote.tax);
  EXPECT_TRUE(invoice.pricesIncludeTax);
  EXPECT_EQ(linesOf(invoice), linesOf(quote));
  // The smallest quantity used, 0,125, survives without rounding.
  EXPECT_EQ(invoice.lines[1].qtyMilli, 125);
  // Newest first, so the journal received the new invoice and then the quote's change of status.
  const auto last = db->all("SELECT type, ref_id FROM journal ORDER BY seq DESC LIMIT 2");
  EXPECT_EQ(last[0]["type"], "document_status");
  EXPECT_EQ(last[0]["ref_id"], quoteId);
  EXPECT_EQ(last[1]["type"], "document");
  EXPECT_EQ(last[1]["ref_id"], invoiceId);

  // A converted quote is final.
  EXPECT_STREQ(refusal([&] { convertQuoteToInvoice(ownerCtx(), quoteId); }).what(), "لا يمكن تحويل هذا العرض.");
  // Even cancelling is refused once the quote is invoiced.
  EXPECT_STREQ(refusal([&] { setDocumentStatus(ownerCtx(), quoteId, "cancelled"); }).what(), "هذا التغيير غير مسموح.");
  expectJournalIntact();
}

// Runs through the statuses of a quote, plus an invoice, which is refused for its type although it
// is a draft.
TEST_F(DocumentsTest, OnlyAnOpenQuoteIsConverted) {
  struct Case {
    const char* type;
    const char* status;
    // Null when the conversion is expected to succeed.
    const char* refusal;
  };
  const Case cases[] = {
      {"quote", "draft", nullptr},
      {"quote", "sent", nullptr},
      {"quote", "accepted", nullptr},
      {"quote", "rejected", "لا يمكن تحويل هذا العرض."},
      {"quote", "cancelled", "لا يمكن تحويل هذا العرض."},
      {"invoice", "draft", "ليس عرض سعر."},
  };
  for (const auto& c : cases) {
    const auto id = create(c.type);
    force(id, c.status);
    if (c.refusal) {
      EXPECT_STREQ(refusal([&] { convertQuoteToInvoice(ownerCtx(), id); }).what(), c.refusal) << c.status;
      // A refused conversion must leave the status as it was.
      EXPECT_EQ(doc(id).status, c.status);
    } else {
      EXPECT_EQ(doc(convertQuoteToInvoice(ownerCtx(), id)).sourceDocId, id);
    }
  }
  EXPECT_STREQ(refusal([&] { convertQuoteToInvoice(ownerCtx(), "nope"); }).what(), "الوثيقة غير موجودة.");
  // The right is checked before the lookup: the same unknown id gives the cashier "forbidden"
  // instead of "not found".
  EXPECT_EQ(refusal([&] { convertQuoteToInvoice(ctxFor(cashier), "nope"); }).code(), "forbidden");
  // Three invoices from the converted quotes and the one created by the last row; the refusals
  // added none.
  EXPECT_EQ(count("SELECT COUNT(*) FROM documents WHERE type = 'invoice'"), 4);
}

TEST_F(DocumentsTest, ACopyKeepsTheTermsAndTakesANewNumberAndToday) {
  const auto quoteId = create(richQuote());
  setDocumentStatus(ownerCtx(), quoteId, "sent");

  const auto copyId = duplicateDocument(ownerCtx(), quoteId);
  const auto source = doc(quoteId);
  const auto copy = doc(copyId);
  EXPECT_EQ(copy.type, "quote");
  EXPECT_EQ(copy.ref, "DEV-2026-0001");  // the source was numbered in 2025
  EXPECT_EQ(copy.status, "draft");
  EXPECT_EQ(copy.issueDate, "2026-03-01");
  // No validity setting is made in this test, so thirty days apply: 1 March to 31 March.
  EXPECT_EQ(copy.dueDate, "2026-03-31");
  EXPECT_EQ(copy.terms, "Validité 15 jours");
  EXPECT_EQ(copy.templateId, "elegant");
  // Unlike a converted invoice, a copy does not point to its source.
  EXPECT_EQ(copy.sourceDocId, "");
  EXPECT_EQ(linesOf(copy), linesOf(source));

  // The optional last argument changes the type. Even as an invoice the copy keeps the source's
  // terms, where a conversion would take the shop's.
  const auto asInvoice = doc(duplicateDocument(ownerCtx(), quoteId, "invoice"));
  EXPECT_EQ(asInvoice.ref, "FAC-2026-0001");
  EXPECT_EQ(asInvoice.terms, "Validité 15 jours");
  EXPECT_EQ(asInvoice.total, source.total);
  // Two copies later the quote is still open; only a conversion closes it.
  EXPECT_EQ(doc(quoteId).status, "sent");

  EXPECT_STREQ(refusal([&] { duplicateDocument(ownerCtx(), quoteId, "receipt"); }).what(), "نوع الوثيقة غير معروف.");
  EXPECT_STREQ(refusal([&] { duplicateDocument(ownerCtx(), "nope"); }).what(), "الوثيقة غير موجودة.");
  expectJournalIntact();
}

}  // namespace
}  // namespace qasirola::documents::testing
