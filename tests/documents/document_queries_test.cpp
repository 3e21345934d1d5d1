/*
 * Creates a handful of invoices and quotes through the fixture, then reads them back through the
 * list, the yearly totals and the single-document lookup. Where a test needs a later status,
 * setDocumentStatus and recordDocumentPayment move the document there first. Lists are compared by
 * reference and in order, so a missing, extra or misplaced document fails the check.
 */
#include <string>
#include <vector>

#include "documents/document_payment.h"
#include "documents/document_status.h"
#include "documents_fixture.h"

namespace qasirola::documents::testing {
namespace {

std::vector<std::string> refs(const std::vector<Document>& list) {
  std::vector<std::string> out;
  for (const auto& d : list) out.push_back(d.ref);
  return out;
}

TEST_F(DocumentsTest, ListsFindByReferenceNameOrPhoneAndTakeTheSearchLiterally) {
  auto with = [](std::string name, std::string phone, std::string date = "") {
    auto in = input("invoice", std::move(name));
    in.customerPhone = std::move(phone);
    in.issueDate = std::move(date);
    return in;
  };
  // The issue date decides the year in the reference, and each year counts from 0001, so this
  // invoice takes no number from the 2026 series.
  create(with("Atelier Ancien", "", "2025-11-02"));    // FAC-2025-0001
  create(with("Société Atlas", "0611 22 33 44"));     // FAC-2026-0001
  create(with("Café 100%", ""));                      // FAC-2026-0002
  const auto hanout = create(with("Hanout_B", ""));    // FAC-2026-0003
  // Shares a name with one of the invoices, so it would turn up in the atlas search if the type
  // filter failed.
  create(input("quote", "Atlas"));                    // DEV-2026-0001

  auto list = [&](std::string search, std::string status = "", std::optional<std::int64_t> limit = std::nullopt) {
    return refs(listDocuments(ownerCtx(), {.type = "invoice", .status = status, .search = search, .limit = limit}));
  };
  using Refs = std::vector<std::string>;
  EXPECT_EQ(list(""), (Refs{"FAC-2026-0003", "FAC-2026-0002", "FAC-2026-0001", "FAC-2025-0001"}));
  // Outer blanks are dropped and case is ignored, but in the next search the blank inside the
  // phone number still has to match.
  EXPECT_EQ(list("  atlas "), (Refs{"FAC-2026-0001"}));
  EXPECT_EQ(list("22 33"), (Refs{"FAC-2026-0001"}));
  EXPECT_EQ(list("2025-"), (Refs{"FAC-2025-0001"}));
  // As SQL LIKE wildcards, % and _ would each return all four invoices; taken literally, each
  // finds the one name that contains it.
  EXPECT_EQ(list("%"), (Refs{"FAC-2026-0002"}));
  EXPECT_EQ(list("_"), (Refs{"FAC-2026-0003"}));
  EXPECT_EQ(list("\\"), Refs{});
  EXPECT_EQ(list("' OR 1=1 --"), Refs{});

  setDocumentStatus(ownerCtx(), hanout, "issued");
  EXPECT_EQ(list("", "issued"), (Refs{"FAC-2026-0003"}));
  // An unknown status simply matches nothing, while an unknown type, below, is refused.
  EXPECT_EQ(list("", "nonsense"), Refs{});
  EXPECT_EQ(list("", "", 1), (Refs{"FAC-2026-0003"}));
  // A limit of 0 is raised to 1 instead of returning nothing or everything.
  EXPECT_EQ(list("", "", 0).size(), 1u);
  EXPECT_EQ(list("", "", 1'000'000).size(), 4u);
  EXPECT_TRUE(listDocuments(ownerCtx(), {.type = "invoice"})[0].lines.empty());
  EXPECT_STREQ(refusal([&] { listDocuments(ownerCtx(), {.type = "receipt"}); }).what(), "نوع الوثيقة غير معروف.");
}

TEST_F(DocumentsTest, YearTotalsLeaveOutCancelledDocuments) {
  auto priced = [](std::string type, std::int64_t price, std::string date = "") {
    auto in = input(std::move(type));
    in.lines = {item("Prestation", 1, price)};
    in.issueDate = std::move(date);
    return in;
  };
  const auto paid = create(priced("invoice", 10000));
  create(priced("invoice", 2500));
  const auto cancelled = create(priced("invoice", 99900));
  create(priced("invoice", 7000, "2025-12-31"));
  create(priced("quote", 50000));
  // An invoice must be issued before it can be paid; paying by card needs no open drawer.
  setDocumentStatus(ownerCtx(), paid, "issued");
  recordDocumentPayment(ownerCtx(), paid, "card");
  setDocumentStatus(ownerCtx(), cancelled, "cancelled");

  const auto invoices = documentYearTotals(ownerCtx(), "invoice", 2026);
  EXPECT_EQ(invoices.count, 2);
  // 10000 paid plus 2500 still in draft; 99900 is cancelled, 7000 belongs to 2025 and 50000 is a
  // quote.
  EXPECT_EQ(invoices.total, 12500);
  EXPECT_EQ(invoices.paid, 10000);
  EXPECT_EQ(invoices.unpaid, 2500);
  EXPECT_EQ(documentYearTotals(ownerCtx(), "quote", 2026).total, 50000);
  EXPECT_EQ(documentYearTotals(ownerCtx(), "invoice", 2025).count, 1);
  // A year without invoices gives a count of 0, whereas year 0 is refused as invalid.
  EXPECT_EQ(documentYearTotals(ownerCtx(), "invoice", 2024).count, 0);
  EXPECT_STREQ(refusal([&] { documentYearTotals(ownerCtx(), "invoice", 0); }).what(), "السنة غير صالحة.");
}

TEST_F(DocumentsTest, ReadingADocumentNeedsNoRight) {
  const auto id = create("invoice");
  EXPECT_EQ(getDocument(ctxFor(cashier), id).ref, "FAC-2026-0001");
  EXPECT_STREQ(refusal([&] { getDocument(ctxFor(cashier), "nope"); }).what(), "الوثيقة غير موجودة.");
}

}  // namespace
}  // namespace qasirola::documents::testing
