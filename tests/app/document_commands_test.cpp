// Quotes and invoices over the bridge, as a hostile caller could call them: every refusal is a
// PosError in Arabic (or the program's own Arabic "invalid request"), never a crash.
#include <gtest/gtest.h>

#include <string>

#include "app/app_fixture.h"
#include "app/error_reply.h"
#include "store/clock.h"

namespace qasirola::app::testing {
namespace {

// Runs the quote and invoice commands through the same calls a screen makes and checks both the
// refusals and the rows that come back. Each test starts with an open application and nobody
// signed in, so it signs in as the role it needs first. The tests go from permission, through bad
// arguments, to the totals and stored form of a document, and end with a cashier's sale turned
// into an invoice on a manager's approval. Expected refusals pass through two helpers, one for the
// bare error and one that also insists on a PosError and gives its text.
class DocumentCommandsTest : public AppTest {
 protected:
  void SetUp() override { open(); }

  Json refused(const std::string& cmd, const Json& args) {
    const auto reply = call(cmd, args);
    EXPECT_EQ(reply["ok"], false) << cmd << " " << args.dump();
    return reply["error"];
  }
  std::string message(const std::string& cmd, const Json& args) {
    const auto error = refused(cmd, args);
    EXPECT_EQ(error["name"], "PosError") << cmd << " " << error.dump();
    return error["message"];
  }
  static Json invoiceInput(Json lines) {
    return {{"type", "invoice"}, {"customerName", "Société Atlas"}, {"lines", std::move(lines)}};
  }
  // Quantity and price are taken as raw JSON so that a case can pass a string, a fraction or an
  // array where a number belongs. The explicit array matters: a single object in bare braces may
  // be read as the object itself instead of a list of one.
  static Json oneLine(Json qty, Json unitPrice) {
    return Json::array({{{"name", "Vis"}, {"qty", std::move(qty)}, {"unitPrice", std::move(unitPrice)}}});
  }
};

TEST_F(DocumentCommandsTest, ACashierWithoutTheRightLearnsNothingFromTheArguments) {
  signIn(CASHIER_PIN);
  // Every value has the wrong type or shape, so a command that read its arguments before checking
  // the permission would answer with some other error than "forbidden".
  const Json junk = {{"documentId", 5}, {"input", "x"}, {"status", Json::array()}, {"saleId", 1}, {"customer", 2}};
  for (const auto* cmd : {"createDocument", "updateDocument", "setDocumentStatus", "recordDocumentPayment",
                          "convertQuoteToInvoice", "duplicateDocument", "invoiceFromSale"}) {
    const auto error = refused(cmd, junk);
    EXPECT_EQ(error["code"], "forbidden") << cmd;
    EXPECT_EQ(error["message"], "ليست لديك صلاحية لهذه العملية.") << cmd;
  }
  // Reading needs no right.
  EXPECT_EQ(ok("listDocuments", {{"type", "invoice"}}).size(), 0u);
}

TEST_F(DocumentCommandsTest, JunkArgumentsGetTheOperationsMessage) {
  signIn(OWNER_PIN);
  // One more than the largest signed 64-bit integer. JSON holds it as an unsigned number, and a
  // plain conversion to a signed one would turn it negative.
  const Json TWO_POW_63 = Json(std::uint64_t{1} << 63);
  auto withType = [](Json input, const char* type) {
    input["type"] = type;
    return input;
  };
  // The cases below share this invoice and count on it staying a draft: the payment case, for one,
  // is refused because the invoice is not issued yet.
  const auto draft = ok("createDocument", {{"input", invoiceInput(oneLine("2", 1000))}})["id"];
  struct Case {
    const char* cmd;
    Json args;
    const char* message;
  };
  // A quantity may come as text ("2" was accepted for the draft above), but a price must be a
  // whole JSON number: both 10.5 and "100" are refused.
  const Case cases[] = {
      {"createDocument", {{"input", invoiceInput(oneLine(1, 10.5))}}, "ثمن غير صالح في «Vis»."},
      {"createDocument", {{"input", invoiceInput(oneLine(1, TWO_POW_63))}}, "ثمن غير صالح في «Vis»."},
      {"createDocument", {{"input", invoiceInput(oneLine(1, "100"))}}, "ثمن غير صالح في «Vis»."},
      {"createDocument", {{"input", invoiceInput(oneLine(1e12, 100))}}, "كمية غير صالحة في «Vis»."},
      {"createDocument", {{"input", invoiceInput(oneLine(std::string(400, '9'), 100))}}, "كمية غير صالحة في «Vis»."},
      {"createDocument", {{"input", invoiceInput(oneLine(Json::array(), 100))}}, "كمية غير صالحة في «Vis»."},
      {"createDocument", {{"input", withType(invoiceInput(oneLine(1, 100)), "receipt")}}, "نوع الوثيقة غير معروف."},
      {"createDocument", {{"input", {{"type", "invoice"}}}}, "اكتب اسم الزبون."},
      {"updateDocument", {{"documentId", "nope"}, {"input", invoiceInput(oneLine(1, 100))}}, "الوثيقة غير موجودة."},
      {"setDocumentStatus", {{"documentId", draft}, {"status", "paid"}}, "هذا التغيير غير مسموح."},
      {"setDocumentStatus", {{"documentId", draft}, {"status", "whatever"}}, "هذا التغيير غير مسموح."},
      {"recordDocumentPayment", {{"documentId", draft}, {"method", "card"}}, "أصدر الفاتورة أولاً."},
      {"duplicateDocument", {{"documentId", draft}, {"type", "receipt"}}, "نوع الوثيقة غير معروف."},
      {"convertQuoteToInvoice", {{"documentId", draft}}, "ليس عرض سعر."},
      {"computeDocumentTotals", {{"lines", oneLine("abc", 100)}}, "كمية غير صالحة في «Vis»."},
      {"computeDocumentTotals", {{"lines", oneLine(1, -5)}}, "ثمن غير صالح في «Vis»."},
      {"computeDocumentTotals", {{"lines", oneLine(1, 100)}, {"documentId", "nope"}}, "الوثيقة غير موجودة."},
      {"getDocument", {{"documentId", "nope"}}, "الوثيقة غير موجودة."},
      {"listDocuments", {{"type", "receipt"}}, "نوع الوثيقة غير معروف."},
      {"documentYearTotals", {{"type", "invoice"}, {"year", "2026"}}, "السنة غير صالحة."},
      {"documentYearTotals", {{"type", "invoice"}, {"year", TWO_POW_63}}, "السنة غير صالحة."},
      {"invoiceFromSale", {{"saleId", "nope"}, {"customer", {{"name", "Ahmed"}}}}, "الفاتورة غير موجودة."},
  };
  for (const auto& c : cases) EXPECT_EQ(message(c.cmd, c.args), c.message) << c.cmd << " " << c.args.dump();

  // Issuing comes after the table because the payment command answers for a draft before it looks
  // at the method. Only an issued invoice gets as far as the refusal of "cheque".
  ok("setDocumentStatus", {{"documentId", draft}, {"status", "issued"}});
  EXPECT_EQ(message("recordDocumentPayment", {{"documentId", draft}, {"method", "cheque"}}), "طريقة دفع غير معروفة.");

  // Arguments of the wrong shape are the caller's fault, still answered in Arabic.
  const Json malformed[] = {
      {{"input", "x"}},
      {{"input", {{"customerName", 5}}}},
      {{"input", {{"customerName", "Atlas"}, {"lines", "x"}}}},
      {{"input", {{"customerName", "Atlas"}, {"lines", {1, 2}}}}},
      {{"input", {{"customerName", "Atlas"}, {"lines", {{{"name", 7}}}}}}},
  };
  // These are told apart by their code and the general text, so they go through refused() and not
  // message(), which would demand a PosError.
  for (const auto& args : malformed) {
    const auto error = refused("createDocument", args);
    EXPECT_EQ(error["code"], "invalid_args") << args.dump();
    EXPECT_EQ(error["message"], REQUEST_MALFORMED) << args.dump();
  }
  // The invoice issued above counts in this year's totals.
  const int year = std::stoi(store::localDate().substr(0, 4));
  // The year goes in as a number; the same year as text is among the refused cases above.
  EXPECT_EQ(ok("documentYearTotals", {{"type", "invoice"}, {"year", year}})["count"], 1);
}

TEST_F(DocumentCommandsTest, ADocumentTravelsAsItsStoredRow) {
  signIn(OWNER_PIN);
  const Json lines = {{{"name", "Chaise"}, {"qty", "1,5"}, {"unitPrice", 12000}, {"taxRate", 2000}},
                      {{"name", "  "}, {"qty", ""}, {"unitPrice", 0}},
                      {{"name", "Pose"}, {"qty", 2}, {"unitPrice", 5000}, {"discountBp", 15000}, {"unit", "h"}}};
  // With tax included, 1.5 × 12000 gives 18000, of which 18000 × 20 / 120 = 3000 is tax and 15000
  // is net. The last line, 2 × 5000, is discounted away entirely and adds only its 10000 to the
  // discount.
  const auto totals = ok("computeDocumentTotals", {{"lines", lines}});
  EXPECT_EQ(totals["total"], 18000);
  EXPECT_EQ(totals["tax"], 3000);
  EXPECT_EQ(totals["discount"], 10000);
  EXPECT_EQ(totals["subtotal"], 15000);
  EXPECT_EQ(totals["pricesIncludeTax"], true);
  ASSERT_EQ(totals["lines"].size(), 2u);
  // The blank second line is dropped, yet this one keeps position 3 from the input. Its discount
  // of 15000 basis points is capped at 10000, which is 100%, so nothing is left to tax.
  EXPECT_EQ(totals["lines"][1], (Json{{"position", 3}, {"qtyMilli", 2000}, {"gross", 10000}, {"discount", 10000},
                                      {"discountBp", 10000}, {"taxRate", 0}, {"tax", 0}, {"total", 0}, {"net", 0}}));

  Json named = Json::array({lines[0], lines[2]});
  const auto id = ok("createDocument", {{"input", {{"type", "quote"}, {"customerName", "Atlas"}, {"lines", named}}}})["id"];
  const auto got = ok("getDocument", {{"documentId", id}});
  // A reference into `got`, which therefore has to stay alive and unchanged until the last
  // comparison with the list.
  const auto& row = got["document"];
  EXPECT_EQ(row["ref"], "DEV-" + row["issue_date"].get<std::string>().substr(0, 4) + "-0001");
  EXPECT_EQ(row["status"], "draft");
  EXPECT_EQ(row["total"], 18000);
  EXPECT_EQ(row["prices_include_tax"], 1);
  // Optional fields that were not given come back as empty strings, not as null.
  for (const auto* absent : {"customer_id", "customer_phone", "customer_address", "customer_ice", "notes", "template",
                             "source_doc_id", "sale_id"}) {
    EXPECT_EQ(row[absent], "") << absent;
  }
  // The exact number of fields makes a column added to or dropped from the reply fail here, even
  // if no other check names it.
  EXPECT_EQ(row.size(), 28u);
  ASSERT_EQ(got["lines"].size(), 2u);
  EXPECT_EQ(got["lines"][0]["qty_milli"], 1500);
  EXPECT_EQ(got["lines"][0]["description"], "");
  EXPECT_EQ(got["lines"][1]["unit"], "h");
  EXPECT_EQ(got["lines"][1]["discount_bp"], 10000);
  EXPECT_EQ(got["lines"][0].size(), 12u);

  // The editor's totals of a stored document follow that document's own prices flag.
  ok("saveSettings", {{"values", {{"prices_include_tax", "0"}}}});
  // With the shop's flag now off, 18000 is the net amount and 20% comes on top: 18000 + 3600 =
  // 21600. Naming the document brings back the flag it was saved with, and so 18000.
  EXPECT_EQ(ok("computeDocumentTotals", {{"lines", named}})["total"], 21600);
  EXPECT_EQ(ok("computeDocumentTotals", {{"lines", named}, {"documentId", id}})["total"], 18000);

  // "atl" finds "Atlas", so the search ignores case and accepts part of the name.
  const auto list = ok("listDocuments", {{"type", "quote"}, {"search", "atl"}, {"limit", 10}});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], row);
}

TEST_F(DocumentCommandsTest, ACashierGetsTheInvoiceOfASaleWithAManagersPin) {
  signIn(MANAGER_PIN);
  const auto product = ok("saveProduct", {{"name", "زيت"}, {"price", 10000}, {"taxRate", 2000}});
  ok("openSession", {{"openingCash", 0}});
  // Locking ends the manager's sign-in but not the cash session, which the cashier's sale below
  // relies on.
  ok("lock");
  signIn(CASHIER_PIN);
  const auto sale = ok("postSale", {{"lines", {{{"productId", product}, {"qty", 1}}}},
                                    {"payments", {{{"method", "cash"}, {"amount", 10000}}}}});
  const Json args = {{"saleId", sale["id"]}, {"customer", {{"name", "Ahmed"}}}};
  EXPECT_EQ(refused("invoiceFromSale", args)["code"], "forbidden");
  EXPECT_EQ(ok("approvalSubject", {{"cmd", "invoiceFromSale"}, {"args", args}}),
            (Json{{"perm", "documents"}, {"reason", "فاتورة رسمية للبيع #1"}}));

  const auto approved = ok("approve", {{"cmd", "invoiceFromSale"}, {"args", args}, {"pin", MANAGER_PIN}});
  // A refused approval is still a successful call with its own "ok" set to false, so the inner
  // flag has to be checked before the ticket is used.
  ASSERT_EQ(approved["ok"], true) << approved.dump();
  // The ticket is added to a copy of the very arguments that were approved, so the call differs
  // from the approved one only by its "approval" field.
  Json withTicket = args;
  withTicket["approval"] = approved["ticket"];
  const auto id = ok("invoiceFromSale", withTicket)["id"];
  // The cashier may read it (to print it) without the right to the documents screen.
  const auto invoice = ok("getDocument", {{"documentId", id}})["document"];
  // The sale was settled in full, 10000 in cash for one item at 10000, and its invoice starts out
  // paid instead of as a draft.
  EXPECT_EQ(invoice["status"], "paid");
  EXPECT_EQ(invoice["total"], 10000);
  EXPECT_EQ(invoice["sale_id"], sale["id"]);
}

}  // namespace
}  // namespace qasirola::app::testing
