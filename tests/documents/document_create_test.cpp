/*
 * Tests the creation of quotes and invoices: numbering, defaults, refusals and rights. The
 * fixture's input() gives a valid document, and each test changes some fields, creates it, then
 * reads it back to see what was stored. Numbers come from one counter per type and year, so the
 * order in which documents are created decides the expected references. A refused input must leave
 * no row, no journal entry and no gap in the numbers.
 */
#include <functional>
#include <string>

#include "catalog/text_limits.h"
#include "documents_fixture.h"

namespace qasirola::documents::testing {
namespace {

TEST_F(DocumentsTest, NumbersRunPerTypeAndPerYearOfTheIssueDate) {
  // The counter holds the last number used, so the next 2025 invoice is 348.
  db->run("INSERT INTO counters (name, value) VALUES ('doc_invoice_2025', 347)");
  auto dated = [](std::string type, std::string date) {
    auto in = input(std::move(type));
    in.issueDate = std::move(date);
    return in;
  };
  struct Case {
    DocumentInput in;
    const char* ref;
    int year;
    int number;
  };
  // The rows are created in this order in one database. The third is FAC-2026-0002 because the
  // first took 0001, and the quote between them counts in its own series.
  const Case cases[] = {
      {input("invoice"), "FAC-2026-0001", 2026, 1},
      {input("quote"), "DEV-2026-0001", 2026, 1},
      {input("invoice"), "FAC-2026-0002", 2026, 2},
      // Dated in another year than today: numbered in that year's own series.
      {dated("invoice", "2025-12-31"), "FAC-2025-0348", 2025, 348},
      {dated("invoice", "2027-01-02"), "FAC-2027-0001", 2027, 1},
      {dated("quote", "2027-01-02"), "DEV-2027-0001", 2027, 1},
  };
  for (const auto& c : cases) {
    const auto d = doc(create(c.in));
    EXPECT_EQ(d.ref, c.ref);
    EXPECT_EQ(d.year, c.year) << c.ref;
    EXPECT_EQ(d.number, c.number) << c.ref;
  }
  // Four digits are a minimum width, not a limit: after 12344 comes 12345, printed in full.
  db->run("UPDATE counters SET value = 12344 WHERE name = 'doc_invoice_2026'");
  EXPECT_EQ(doc(create("invoice")).ref, "FAC-2026-12345");
}

TEST_F(DocumentsTest, ANewDocumentTakesTheShopsDefaults) {
  // Quotes and invoices have separate settings for their dates; 1 March plus 15 days is 16 March.
  setting("quote_valid_days", "15");
  auto in = input("quote");
  in.customerPhone = "  0611223344 ";
  in.customerAddress = "   ";
  in.notes = " Livraison comprise ";
  // 2 × 6000 = 12000 with the 20% tax inside: 12000 ÷ 1.2 leaves 10000 before tax and 2000 of tax,
  // as checked below.
  in.lines = {item(" Chaise ", "2", 6000, 2000)};
  const auto quoteId = create(in);
  const auto quote = doc(quoteId);
  EXPECT_EQ(quote.status, "draft");
  EXPECT_EQ(quote.issueDate, "2026-03-01");  // today, in UTC
  EXPECT_EQ(quote.dueDate, "2026-03-16");
  EXPECT_EQ(quote.terms, "Paiement à réception de la facture.");
  EXPECT_EQ(quote.customerPhone, "0611223344");
  EXPECT_EQ(quote.customerAddress, "");
  EXPECT_EQ(quote.notes, "Livraison comprise");
  EXPECT_EQ(quote.templateId, "");
  EXPECT_EQ(quote.source, "counter");
  EXPECT_EQ(quote.userId, owner.id);
  EXPECT_EQ(quote.createdAt, quote.updatedAt);
  EXPECT_TRUE(quote.pricesIncludeTax);
  EXPECT_EQ(quote.paid, 0);
  EXPECT_EQ(quote.total, 12000);
  EXPECT_EQ(quote.tax, 2000);
  EXPECT_EQ(quote.subtotal, 10000);
  ASSERT_EQ(quote.lines.size(), 1u);
  EXPECT_EQ(quote.lines[0].name, "Chaise");
  EXPECT_EQ(quote.lines[0].position, 1);
  EXPECT_EQ(quote.lines[0].qtyMilli, 2000);
  EXPECT_EQ(lastEntry()["type"], "document");
  EXPECT_EQ(lastEntry()["ref_id"], quoteId);
  // The digest covers the reference, type and total only.
  EXPECT_EQ(lastEntry()["digest"], digestOf({{"ref", "DEV-2026-0001"}, {"type", "quote"}, {"total", 12000}}));

  // One round of shop settings and document terms, with the due date and terms that should be
  // stored.
  struct TermCase {
    const char* dueDays;
    const char* docTerms;
    std::optional<std::string> terms;
    const char* dueDate;
    const char* storedTerms;
  };
  // "0", "abc" and an empty value all fall back to 30 days, which gives 31 March; only "45" is
  // used as it stands. Terms given on the document win once trimmed, blank ones count as not
  // given, and a blank shop setting stores none.
  const TermCase terms[] = {
      {"30", "Paiement à réception de la facture.", std::nullopt, "2026-03-31", "Paiement à réception de la facture."},
      {"0", "Net 30", "  Net 60 ", "2026-03-31", "Net 60"},
      {"abc", "Net 30", "   ", "2026-03-31", "Net 30"},
      {"", "  ", std::nullopt, "2026-03-31", ""},
      {"45", "", std::nullopt, "2026-04-15", ""},
  };
  for (const auto& c : terms) {
    // The settings are written again in each round, so creation has to read them afresh.
    setting("invoice_due_days", c.dueDays);
    setting("doc_terms", c.docTerms);
    auto invoice = input("invoice");
    invoice.terms = c.terms;
    const auto d = doc(create(invoice));
    EXPECT_EQ(d.dueDate, c.dueDate) << c.dueDays;
    EXPECT_EQ(d.terms, c.storedTerms) << c.dueDays;
  }

  // The same line as above, now priced before tax: 12000 plus 20% is 14400. The date, template and
  // source given on the document replace the defaults.
  setting("prices_include_tax", "0");
  auto given = input("invoice");
  given.issueDate = "2026-02-10";
  given.dueDate = "2026-02-20";
  given.templateId = "classic";
  given.source = "whatsapp";
  given.lines = {item("Chaise", "2", 6000, 2000)};
  const auto d = doc(create(given));
  EXPECT_EQ(d.dueDate, "2026-02-20");
  EXPECT_EQ(d.templateId, "classic");
  EXPECT_EQ(d.source, "whatsapp");
  EXPECT_FALSE(d.pricesIncludeTax);
  EXPECT_EQ(d.total, 14400);
  expectJournalIntact();
}

TEST_F(DocumentsTest, ARefusedInputWritesNothingAndUsesNoNumber) {
  using Change = std::function<void(DocumentInput&)>;
  // A change that spoils a valid input, and the message it must cause.
  struct Case {
    Change change;
    std::string message;
  };
  // Several rows sit just past a limit: 1000001 units, 121 characters of name, 501 of notes, 1001
  // lines. 2026 is not a leap year, so 29 February is refused, and "2026-3-1" fails for lack of
  // leading zeros.
  const Case cases[] = {
      {[](auto& in) { in.customerName = "  "; }, "اكتب اسم الزبون."},
      {[](auto& in) { in.lines.clear(); }, "أضف سطراً واحداً على الأقل."},
      {[](auto& in) { in.lines.push_back(item(" ", 1, 100)); }, "كل سطر يحتاج تسمية."},
      {[](auto& in) { in.lines[0].qty = "0"; }, "كمية غير صالحة في «Prestation»."},
      {[](auto& in) { in.lines[0].qty = "1000001"; }, "كمية غير صالحة في «Prestation»."},
      {[](auto& in) { in.lines[0].unitPrice = -1; }, "ثمن غير صالح في «Prestation»."},
      {[](auto& in) { in.issueDate = "2026-02-29"; }, "تاريخ الوثيقة غير صالح."},
      {[](auto& in) { in.issueDate = "2026-3-1"; }, "تاريخ الوثيقة غير صالح."},
      {[](auto& in) { in.dueDate = "31/03/2026"; }, "تاريخ الاستحقاق غير صالح."},
      {[](auto& in) { in.templateId = "fancy"; }, "قالب الوثيقة غير معروف."},
      {[](auto& in) { in.source = "email"; }, "مصدر الوثيقة غير معروف."},
      {[](auto& in) { in.type = "receipt"; }, "نوع الوثيقة غير معروف."},
      {[](auto& in) { in.customerId = "nobody"; }, "الزبون غير موجود."},
      {[](auto& in) { in.customerName = std::string(121, 'a'); }, std::string(catalog::NAME_TOO_LONG)},
      {[](auto& in) { in.notes = std::string(501, 'a'); }, std::string(catalog::NOTE_TOO_LONG)},
      {[](auto& in) { in.lines.resize(1001, item("Vis", 1, 1)); }, "عدد الأسطر كبير جداً (1000 على الأكثر)."},
  };
  for (const auto& c : cases) {
    // A new valid input each time, so one row's change cannot affect the next.
    auto in = input("invoice");
    c.change(in);
    EXPECT_EQ(std::string(refusal([&] { create(in); }).what()), c.message);
  }
  // The lines are counted too, since a document half written could leave them behind.
  EXPECT_EQ(count("SELECT COUNT(*) FROM documents"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM document_lines"), 0);
  EXPECT_EQ(journalCount(), 0);
  // The first accepted invoice still gets number 1, so no refusal used up the counter.
  EXPECT_EQ(doc(create("invoice")).ref, "FAC-2026-0001");
}

TEST_F(DocumentsTest, OnlyAUserWithTheRightOrAManagersApprovalMakesDocuments) {
  const auto refused = refusal([&] { createDocument(ctxFor(cashier), input("invoice")); });
  EXPECT_STREQ(refused.what(), "ليست لديك صلاحية لهذه العملية.");
  EXPECT_EQ(refused.code(), "forbidden");
  EXPECT_EQ(count("SELECT COUNT(*) FROM documents"), 0);
  const auto id = createDocument(ctxFor(cashier, manager), input("invoice"));
  // The manager only approves; the document belongs to the cashier who made it.
  EXPECT_EQ(doc(id).userId, cashier.id);
  EXPECT_NO_THROW(createDocument(ctxFor(manager), input("quote")));
}

}  // namespace
}  // namespace qasirola::documents::testing
