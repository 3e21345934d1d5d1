/*
 * Drives documents through their statuses and payments, and checks which moves are refused, what
 * the accepted ones leave in the journal and when money reaches the drawer. One test tries each
 * pairing of type, old status and new status against a table of allowed changes; the others take
 * invoices from draft to issued to paid. setDocumentStatus makes the manual changes, while
 * recordDocumentPayment marks an invoice paid and needs it issued first. A refused call must leave
 * the document as it was.
 */
#include <algorithm>
#include <set>
#include <string>

#include "accounts/sessions.h"
#include "documents/document_payment.h"
#include "documents/document_status.h"
#include "documents_fixture.h"

namespace qasirola::documents::testing {
namespace {

const char* const STATUSES[] = {"draft", "sent", "accepted", "rejected", "invoiced", "issued", "paid", "cancelled"};

TEST_F(DocumentsTest, AStatusChangesOnlyAlongTheStateTable) {
  // type, from, to: every change a user may make by hand. Everything else is refused, among it
  // issuing twice, accepting a rejected quote, cancelling a paid invoice or a converted quote, and
  // reaching `invoiced` or `paid` other than by conversion or payment.
  const std::set<std::string> allowed = {
      "quote draft sent",      "quote draft accepted",  "quote draft rejected", "quote draft cancelled",
      "quote sent accepted",   "quote sent rejected",   "quote sent cancelled", "quote accepted cancelled",
      "quote rejected cancelled", "invoice draft issued", "invoice draft cancelled", "invoice issued cancelled",
  };
  // 2 types × 8 × 8 statuses make 128 cases, of which the 12 in the set must pass. Pairs with the
  // same status twice are included, and are refused.
  for (const char* type : {"quote", "invoice"}) {
    for (const char* from : STATUSES) {
      for (const char* to : STATUSES) {
        const auto id = create(type);
        // The starting status is forced because some, such as an accepted invoice, cannot be
        // reached through setDocumentStatus. A fresh document per case keeps one change from
        // affecting the next.
        force(id, from);
        const auto change = std::string(type) + " " + from + " " + to;
        if (allowed.count(change)) {
          setDocumentStatus(ownerCtx(), id, to);
          EXPECT_EQ(doc(id).status, to) << change;
          EXPECT_EQ(lastEntry()["type"], "document_status") << change;
          // The digest covers the old status as well as the new one, so the old one has to be
          // known before the update overwrites it.
          EXPECT_EQ(lastEntry()["digest"], digestOf({{"from", from}, {"to", to}})) << change;
        } else {
          EXPECT_STREQ(refusal([&] { setDocumentStatus(ownerCtx(), id, to); }).what(), "هذا التغيير غير مسموح.")
              << change;
          EXPECT_EQ(doc(id).status, from) << change;
        }
      }
    }
  }
  const auto id = create("invoice");
  // A name that is no known status gets the same refusal as a forbidden change, not a message of
  // its own.
  EXPECT_STREQ(refusal([&] { setDocumentStatus(ownerCtx(), id, "DRAFT"); }).what(), "هذا التغيير غير مسموح.");
  EXPECT_STREQ(refusal([&] { setDocumentStatus(ownerCtx(), "nope", "issued"); }).what(), "الوثيقة غير موجودة.");
  // Draft to issued is allowed for this invoice, so the missing right is what refuses it.
  EXPECT_EQ(refusal([&] { setDocumentStatus(ctxFor(cashier), id, "issued"); }).code(), "forbidden");
  expectJournalIntact();
}

TEST_F(DocumentsTest, AnIssuedInvoiceIsPaidOnceAndThenStaysPaid) {
  const auto quote = create("quote");
  const auto draft = create("invoice");
  const auto issued = create("invoice");
  setDocumentStatus(ownerCtx(), issued, "issued");
  EXPECT_STREQ(refusal([&] { recordDocumentPayment(ownerCtx(), quote, "card"); }).what(), "ليست فاتورة.");
  // A draft is told to be issued first; a paid or cancelled invoice, further down, is told that it
  // takes no payment.
  EXPECT_STREQ(refusal([&] { recordDocumentPayment(ownerCtx(), draft, "card"); }).what(), "أصدر الفاتورة أولاً.");
  EXPECT_STREQ(refusal([&] { recordDocumentPayment(ownerCtx(), issued, "cheque"); }).what(), "طريقة دفع غير معروفة.");
  EXPECT_STREQ(refusal([&] { recordDocumentPayment(ownerCtx(), "nope", "card"); }).what(), "الوثيقة غير موجودة.");
  EXPECT_EQ(refusal([&] { recordDocumentPayment(ctxFor(cashier), issued, "card"); }).code(), "forbidden");

  recordDocumentPayment(ctxFor(manager), issued, "transfer");
  const auto paid = doc(issued);
  EXPECT_EQ(paid.status, "paid");
  // No amount is passed in: a payment settles the whole total, here 10000.
  EXPECT_EQ(paid.paid, paid.total);
  EXPECT_EQ(lastEntry()["type"], "document_paid");
  EXPECT_EQ(lastEntry()["digest"], digestOf({{"method", "transfer"}, {"amount", 10000}}));
  // A transfer does not pass through the drawer, so it leaves no cash move and needs no open
  // session.
  EXPECT_EQ(count("SELECT COUNT(*) FROM cash_moves"), 0);

  EXPECT_STREQ(refusal([&] { recordDocumentPayment(ownerCtx(), issued, "card"); }).what(),
               "هذه الفاتورة لا تقبل الأداء.");
  EXPECT_STREQ(refusal([&] { setDocumentStatus(ownerCtx(), issued, "cancelled"); }).what(), "هذا التغيير غير مسموح.");
  setDocumentStatus(ownerCtx(), draft, "cancelled");
  EXPECT_STREQ(refusal([&] { recordDocumentPayment(ownerCtx(), draft, "card"); }).what(),
               "هذه الفاتورة لا تقبل الأداء.");
  expectJournalIntact();
}

TEST_F(DocumentsTest, ACashPaymentGoesIntoTheOpenDrawerOrNowhere) {
  auto in = input("invoice");
  in.lines = {item("Chaise", "1,5", 10000)};
  const auto id = create(in);
  setDocumentStatus(ownerCtx(), id, "issued");
  // Taken after the invoice was issued, so the comparison below isolates what the refused payment
  // wrote.
  const auto entries = journalCount();

  // Without an open session the payment fails as a whole: status, paid amount, cash moves and
  // journal all stay put. A partial write would show the invoice as paid with no money in the
  // drawer.
  EXPECT_STREQ(refusal([&] { recordDocumentPayment(ownerCtx(), id, "cash"); }).what(),
               "افتح الصندوق لتسجيل أداء نقدي.");
  EXPECT_EQ(doc(id).status, "issued");
  EXPECT_EQ(doc(id).paid, 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM cash_moves"), 0);
  EXPECT_EQ(journalCount(), entries);

  const auto session = openSession();
  recordDocumentPayment(ctxFor(manager), id, "cash");
  // The table was empty before this payment, so the row read here is the one it wrote.
  const auto move = *db->get("SELECT * FROM cash_moves");
  EXPECT_EQ(move["session_id"], session);
  EXPECT_EQ(move["kind"], "in");
  // 1,5 × 10000, the full total of the invoice.
  EXPECT_EQ(move["amount"], 15000);
  EXPECT_EQ(move["reason"], "أداء الفاتورة FAC-2026-0001 — Société Atlas");
  EXPECT_EQ(move["category"], "أداء فاتورة");
  EXPECT_EQ(move["user_id"], manager.id);
  EXPECT_EQ(doc(id).status, "paid");
  // Newest first: the cash move is journaled before the payment it belongs to.
  const auto last = db->all("SELECT type FROM journal ORDER BY seq DESC LIMIT 2");
  EXPECT_EQ(last[0]["type"], "document_paid");
  EXPECT_EQ(last[1]["type"], "cash_move");
  expectJournalIntact();
}

}  // namespace
}  // namespace qasirola::documents::testing
