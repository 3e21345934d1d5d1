/*
 * Edits stored documents and checks what an edit replaces, what it leaves alone and when it is
 * refused. Customer and lines are replaced by what is sent, while terms, template and due date
 * keep their stored values when absent. Type, reference, year and tax mode stay as they were at
 * creation. updateDocument checks the right and the input before looking the document up; after
 * that, type and status decide whether it may change.
 */
#include <string>

#include "documents/document_update.h"
#include "documents_fixture.h"

namespace qasirola::documents::testing {
namespace {

TEST_F(DocumentsTest, AnEditKeepsTheNumberTheTaxModeAndWhatItDoesNotCarry) {
  auto original = input("invoice");
  original.terms = "Net 30";
  original.templateId = "classic";
  original.dueDate = "2026-04-15";
  original.lines = {item("Chaise", 2, 6000, 2000), item("Table", 1, 5000)};
  const auto id = create(original);
  // The shop changes how it enters prices: this document keeps the mode it was written in.
  setting("prices_include_tax", "0");

  auto edit = input("quote", "  Atlas SARL ");  // the type sent is not the document's: ignored
  edit.issueDate = "2027-01-05";
  edit.customerPhone = "0522";
  edit.lines = {item("Chaise", 1, 12000, 2000)};
  updateDocument(ownerCtx(), id, edit);
  auto d = doc(id);
  EXPECT_EQ(d.type, "invoice");
  EXPECT_EQ(d.ref, "FAC-2026-0001");
  // The year belongs to the number given at creation, so an issue date in 2027 does not move the
  // invoice to another series.
  EXPECT_EQ(d.year, 2026);
  EXPECT_EQ(d.issueDate, "2027-01-05");
  EXPECT_EQ(d.dueDate, "2026-04-15");  // a new issue date does not move the due date
  EXPECT_EQ(d.templateId, "classic");
  EXPECT_EQ(d.terms, "Net 30");  // no terms sent: the stored ones stay
  EXPECT_EQ(d.customerName, "Atlas SARL");
  EXPECT_EQ(d.customerPhone, "0522");
  EXPECT_EQ(d.total, 12000);
  // 20 % inside 12000 is 2000. Had the edit picked up the new shop setting, the tax would be 2400
  // and the total 14400.
  EXPECT_EQ(d.tax, 2000);
  EXPECT_TRUE(d.pricesIncludeTax);
  ASSERT_EQ(d.lines.size(), 1u);
  EXPECT_EQ(d.lines[0].unitPrice, 12000);
  // Both original rows must be gone; the edit replaces the set of lines and does not add to it.
  EXPECT_EQ(count("SELECT COUNT(*) FROM document_lines"), 1);
  EXPECT_EQ(lastEntry()["type"], "document_update");
  EXPECT_EQ(lastEntry()["digest"], digestOf({{"total", 12000}}));

  edit.terms = "  Comptant ";
  // An empty template that is sent clears the stored one, unlike the first edit, which carried
  // none and kept it.
  edit.templateId = "";
  edit.dueDate = "2027-02-05";
  edit.notes = "";
  updateDocument(ownerCtx(), id, edit);
  d = doc(id);
  EXPECT_EQ(d.terms, "Comptant");
  EXPECT_EQ(d.templateId, "");
  EXPECT_EQ(d.dueDate, "2027-02-05");

  // Terms are trimmed before they are stored, so blanks alone clear them and do not count as
  // absent.
  edit.terms = "   ";
  updateDocument(ownerCtx(), id, edit);
  EXPECT_EQ(doc(id).terms, "");
  expectJournalIntact();
}

TEST_F(DocumentsTest, OnlyADraftOrASentQuoteIsEdited) {
  struct Case {
    const char* type;
    const char* status;
    const char* refusal;  // none when the edit goes through
  };
  const Case cases[] = {
      {"quote", "draft", nullptr},
      {"quote", "sent", nullptr},
      {"quote", "accepted", "لا يمكن تعديل هذا العرض."},
      {"quote", "rejected", "لا يمكن تعديل هذا العرض."},
      {"quote", "invoiced", "لا يمكن تعديل هذا العرض."},
      {"quote", "cancelled", "لا يمكن تعديل هذا العرض."},
      {"invoice", "draft", nullptr},
      {"invoice", "issued", "الفاتورة الصادرة لا تُعدّل: ألغها وأنشئ أخرى."},
      {"invoice", "paid", "الفاتورة الصادرة لا تُعدّل: ألغها وأنشئ أخرى."},
      {"invoice", "cancelled", "الفاتورة الصادرة لا تُعدّل: ألغها وأنشئ أخرى."},
  };
  for (const auto& c : cases) {
    const auto id = create(c.type);
    // Forced because some of these statuses, such as invoiced, cannot be set by hand.
    force(id, c.status);
    auto edit = input(c.type, "Autre client");
    if (c.refusal) {
      EXPECT_STREQ(refusal([&] { updateDocument(ownerCtx(), id, edit); }).what(), c.refusal) << c.type << c.status;
      // The name given at creation must survive the refused edit.
      EXPECT_EQ(doc(id).customerName, "Société Atlas");
    } else {
      updateDocument(ownerCtx(), id, edit);
      EXPECT_EQ(doc(id).customerName, "Autre client");
    }
  }
  EXPECT_STREQ(refusal([&] { updateDocument(ownerCtx(), "nope", input("invoice")); }).what(), "الوثيقة غير موجودة.");
  // The input is judged before the document is looked for.
  EXPECT_STREQ(refusal([&] { updateDocument(ownerCtx(), "nope", input("invoice", "")); }).what(), "اكتب اسم الزبون.");
  // The id is unknown as well, so getting forbidden shows that the right is checked before the
  // lookup.
  EXPECT_EQ(refusal([&] { updateDocument(ctxFor(cashier), "nope", input("invoice")); }).code(), "forbidden");
}

}  // namespace
}  // namespace qasirola::documents::testing
