/*
 * Turns finished sales into invoices and checks that the two agree to the centime. One test runs
 * once per tax mode and compares totals, tax, customer, dates and lines with the row stored for
 * the sale. The other covers repeated calls, a cancelled invoice and the refusals. Both open a
 * session, sell through the fixture and then read the invoice back from the same database.
 */
#include <string>

#include "documents/invoice_from_sale.h"
#include "documents_fixture.h"

namespace qasirola::documents::testing {
namespace {

// Run with prices entered tax included ("1") and without ("0").
class InvoiceFromSaleTest : public DocumentsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(InvoiceFromSaleTest, TheInvoiceOfASaleAddsUpToTheSale) {
  setting("prices_include_tax", GetParam());
  openSession();
  const auto a = product({.name = "Stylo", .price = 500, .taxRate = 2000});
  const auto b = product({.name = "Cahier", .price = 2000, .taxRate = 1000});
  const auto c = product({.name = "Sac", .price = 3000, .taxRate = 2000});
  const auto customerId = customer("Ahmed");
  // Line weights 1001, 4000 and 3000 share a cart discount of 9 centimes as 1, 5 and 3, so the
  // pens come to 10,00 DH net for 3 and the notebooks to 39,95 DH for 2: neither divides.
  const auto sale = sell({line(a, 3, 499), line(b, 2), line(c, 1)}, selling::CartDiscount{"amount", 9}, customerId);
  const auto saleRow = *db->get("SELECT * FROM sales WHERE id = ?", store::Params::array({sale.id}));
  // The invoice keeps the mode the sale was priced in, whatever the setting says now.
  setting("prices_include_tax", std::string(GetParam()) == "1" ? "0" : "1");

  // The typed name is trimmed and wins over the customer's own name, Ahmed, while the customer id
  // still comes from the sale.
  const auto id = invoiceFromSale(ctxFor(manager), sale.id, {.name = " Ahmed SARL ", .ice = "001234567000089"});
  const auto invoice = doc(id);
  EXPECT_EQ(invoice.total, saleRow["total"]);
  EXPECT_EQ(invoice.tax, saleRow["tax"]);
  // The 499 taken off the pens and the 9 off the cart are already inside the line prices, so a
  // discount here would count them twice.
  EXPECT_EQ(invoice.discount, 0);
  EXPECT_EQ(invoice.pricesIncludeTax, std::string(GetParam()) == "1");
  EXPECT_EQ(invoice.status, "paid");
  EXPECT_EQ(invoice.paid, invoice.total);
  EXPECT_EQ(invoice.saleId, sale.id);
  EXPECT_EQ(invoice.customerId, customerId);
  EXPECT_EQ(invoice.customerName, "Ahmed SARL");
  EXPECT_EQ(invoice.customerIce, "001234567000089");
  // The first ten characters of the timestamp are its date: 2026-03-01T10:00:00Z gives 2026-03-01.
  EXPECT_EQ(invoice.issueDate, saleRow["created_at"].get<std::string>().substr(0, 10));
  EXPECT_EQ(invoice.dueDate, invoice.issueDate);
  EXPECT_EQ(invoice.notes, "Ticket de caisse n° " + std::to_string(sale.number));
  EXPECT_EQ(invoice.ref, "FAC-2026-0001");

  struct Expected {
    const char* name;
    std::int64_t qtyMilli, unitPrice, taxRate;
    std::string productId;
  };
  // Pens: 3 × 500 − 499 − 1 = 1000, which 3 does not divide, so the line becomes quantity 1 at
  // 1000 and the count moves into the name. Notebooks: 2 × 2000 − 5 = 3995 for 2, treated the same
  // way. The bag is a single piece at 3000 − 3 = 2997 and keeps its plain name.
  const Expected expected[] = {
      {"Stylo × 3", 1000, 1000, 2000, a},
      {"Cahier × 2", 1000, 3995, 1000, b},
      {"Sac", 1000, 2997, 2000, c},
  };
  ASSERT_EQ(invoice.lines.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(invoice.lines[i].name, expected[i].name);
    EXPECT_EQ(invoice.lines[i].qtyMilli, expected[i].qtyMilli) << expected[i].name;
    EXPECT_EQ(invoice.lines[i].unitPrice, expected[i].unitPrice) << expected[i].name;
    EXPECT_EQ(invoice.lines[i].taxRate, expected[i].taxRate) << expected[i].name;
    EXPECT_EQ(invoice.lines[i].discountBp, 0) << expected[i].name;
    EXPECT_EQ(invoice.lines[i].productId, expected[i].productId) << expected[i].name;
  }
  expectJournalIntact();
}

INSTANTIATE_TEST_SUITE_P(BothTaxModes, InvoiceFromSaleTest, ::testing::Values("1", "0"));

TEST_F(DocumentsTest, ASaleHasOneInvoiceUntilThatOneIsCancelled) {
  openSession();
  const auto pen = product({.name = "Stylo", .price = 1500, .taxRate = 2000});
  const auto sale = sell({line(pen, 2)});

  const auto first = invoiceFromSale(ownerCtx(), sale.id, {.name = "Ahmed"});
  const auto entries = journalCount();
  // A repeated call gives back the existing invoice, even under another name, and adds nothing to
  // the journal.
  EXPECT_EQ(invoiceFromSale(ownerCtx(), sale.id, {.name = "Autre"}), first);
  EXPECT_EQ(journalCount(), entries);
  EXPECT_EQ(doc(first).lines[0].name, "Stylo");
  // 3000 for 2 pens divides evenly, so the line keeps the sold quantity, in thousandths, and the
  // plain name.
  EXPECT_EQ(doc(first).lines[0].qtyMilli, 2000);
  EXPECT_EQ(doc(first).lines[0].unitPrice, 1500);

  // A paid invoice is final for the status changes, so the cancelled one is put there directly.
  force(first, "cancelled");
  const auto second = invoiceFromSale(ownerCtx(), sale.id, {.name = "Ahmed"});
  EXPECT_NE(second, first);
  // The cancelled invoice keeps its number and the new one takes the next.
  EXPECT_EQ(doc(second).ref, "FAC-2026-0002");
  EXPECT_EQ(doc(first).status, "cancelled");

  EXPECT_STREQ(refusal([&] { invoiceFromSale(ownerCtx(), "nope", {.name = "Ahmed"}); }).what(),
               "الفاتورة غير موجودة.");
  const auto other = sell({line(pen, 1)});
  // A name of spaces is empty once trimmed, so it counts as missing.
  EXPECT_STREQ(refusal([&] { invoiceFromSale(ownerCtx(), other.id, {.name = "  "}); }).what(), "اكتب اسم الزبون.");
  const auto refused = refusal([&] { invoiceFromSale(ctxFor(cashier), other.id, {.name = "Ahmed"}); });
  EXPECT_EQ(refused.code(), "forbidden");
  // The same cashier passes when the context also names a manager.
  EXPECT_NO_THROW(invoiceFromSale(ctxFor(cashier, manager), other.id, {.name = "Ahmed"}));
}

}  // namespace
}  // namespace qasirola::documents::testing
