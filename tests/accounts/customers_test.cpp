/*
 * Checks how customers are saved, listed and paid down, and how phone numbers and walk-in names
 * are cleaned before they are kept. A customer's balance and the sum of the ledger rows must stay
 * equal: credit adds a positive row, a payment a negative one, and a payment may not exceed the
 * debt. A cash payment that names a session also counts in that session's expected drawer. Most
 * calls are made as the cashier, who needs no approval for them.
 */
#include "accounts/customers.h"

#include <gtest/gtest.h>

#include "accounts/customer_ledger.h"
#include "accounts/phone.h"
#include "accounts/session_summary.h"
#include "accounts/sessions.h"
#include "accounts_fixture.h"

namespace qasirola::accounts {
namespace {

using testing::AccountsTest;
using testing::digestOf;
using testing::refusal;

class CustomersTest : public AccountsTest {
 protected:
  // With no id passed, each call creates a new customer, even when the name is already in use.
  std::string save(const std::string& name, const std::string& phone = "", std::int64_t limit = 0) {
    return saveCustomer(ctxFor(cashier), {.name = name, .phone = phone, .creditLimit = limit});
  }
  // getCustomer gives an empty optional for an unknown id, so use this only for customers that
  // exist.
  store::Row customer(const std::string& id) { return *getCustomer(ctxFor(cashier), id); }
  // Keeps the order of the listing, since the sorting tests compare whole sequences.
  std::vector<std::string> names(const CustomerQuery& query) {
    std::vector<std::string> list;
    for (const auto& row : listCustomers(ctxFor(cashier), query)) list.push_back(row["name"]);
    return list;
  }
};

TEST(Phone, KeepsDigitsAndPlusOnly) {
  EXPECT_EQ(normalizePhone("06 12-34 56 78"), "0612345678");
  // Only the characters go, not the country code: "(+212) 6.12.34" becomes "+21261234".
  EXPECT_EQ(normalizePhone("(+212) 6.12.34"), "+21261234");
  EXPECT_EQ(normalizePhone(" ( - ) "), "");
  EXPECT_EQ(normalizePhone("٠٦١٢"), "");  // Arabic-Indic digits are not kept
}

// Stricter than normalizePhone, which strips whatever it does not know. Here 9 to 15 digits pass,
// with one leading plus allowed and not counted; spaces, dots and dashes are dropped, while
// brackets or a second plus reject the whole text. So 8 digits give an empty result, as do 16.
TEST(Phone, AWalkInPhoneIsKeptOnlyWhenItReadsAsOne) {
  struct Case {
    const char* typed;
    const char* kept;
  };
  for (const auto& [typed, kept] : {Case{"06 12 34 56 78", "0612345678"}, Case{"+212-612.345.678", "+212612345678"},
                                    Case{"061234567", "061234567"}, Case{"06123456", ""},
                                    Case{"1234567890123456", ""}, Case{"+123456789012345", "+123456789012345"},
                                    Case{"06(12)345678", ""}, Case{"++612345678", ""}, Case{"", ""}, Case{"٠٦١٢٣٤٥٦٧٨", ""}}) {
    EXPECT_EQ(walkInPhone(typed), kept) << typed;
  }
}

TEST(WalkInName, IsTrimmedAndCutToSixtyCharactersNotBytes) {
  EXPECT_EQ(walkInName("  زائر \t"), "زائر");
  EXPECT_EQ(walkInName("   "), "");
  // Each of these letters takes two bytes in UTF-8, so sixty of them are 120 bytes. A cut at 60
  // bytes would leave only thirty letters, and at an odd position would split one in half.
  std::string arabic;
  for (int i = 0; i < 80; ++i) arabic += "أ";
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += "أ";
  EXPECT_EQ(walkInName(arabic), sixty);
  EXPECT_EQ(walkInName(std::string(60, 'x')), std::string(60, 'x'));
}

TEST_F(CustomersTest, SavingCreatesOrReplacesTheEditableFieldsOnly) {
  EXPECT_EQ(refusal([&] { save("   "); }).what(), std::string("اسم الزبون مطلوب."));

  const auto id = saveCustomer(ctxFor(cashier),
                               {.name = "  سعيد  ", .phone = "06 61-00 00 01", .creditLimit = -500, .note = "جار"});
  auto row = customer(id);
  EXPECT_EQ(row["name"], "سعيد");
  EXPECT_EQ(row["phone"], "0661000001");
  // A negative credit limit is stored as zero.
  EXPECT_EQ(row["credit_limit"], 0);
  EXPECT_EQ(row["balance"], 0);
  EXPECT_EQ(row["active"], 1);
  const auto createdAt = row["created_at"];
  giveCredit(id, 2500);

  // Saving with an existing id replaces the editable fields as a whole. The phone "--" has no
  // digits left and becomes null, and the note, not passed this time, is cleared rather than kept.
  saveCustomer(ctxFor(manager), {.id = id, .name = "سعيد ب", .phone = "--", .creditLimit = 100000});
  row = customer(id);
  EXPECT_EQ(row["name"], "سعيد ب");
  EXPECT_TRUE(row["phone"].is_null());
  EXPECT_EQ(row["credit_limit"], 100000);
  EXPECT_TRUE(row["note"].is_null());
  // The balance and creation time are not editable: the 2500 owed and its single ledger row
  // survive the save.
  EXPECT_EQ(row["balance"], 2500);
  EXPECT_EQ(row["created_at"], createdAt);
  EXPECT_EQ(db->value("SELECT COUNT(*) FROM customer_ledger"), 1);

  // An id that is not there yet (a customer made elsewhere) is inserted under that id.
  EXPECT_EQ(saveCustomer(ctxFor(cashier), {.id = "given-id", .name = "نادية"}), "given-id");
  EXPECT_EQ(customer("given-id")["balance"], 0);
  EXPECT_FALSE(getCustomer(ctxFor(cashier), "nope"));
  // Neither saving a customer nor the fixture's giveCredit writes to the journal.
  EXPECT_TRUE(journal().empty());
}

TEST_F(CustomersTest, ListingFiltersSearchesAndSortsInFourOrders) {
  const auto karim = save("karim", "0600000003");
  const auto amal = save("Amal", "0611223344");
  const auto zineb = save("Zineb", "");
  const auto hidden = save("Amal 2", "");
  // An inactive customer is absent from every listing below, including the searches its name would
  // match.
  db->run("UPDATE customers SET active = 0 WHERE id = ?", store::Params::array({hidden}));
  giveCredit(karim, 500);
  giveCredit(amal, 9000);
  // Set directly, to get a customer whose balance is below zero.
  db->run("UPDATE customers SET balance = -100 WHERE id = ?", store::Params::array({zineb}));

  using Names = std::vector<std::string>;
  // "recent" and "old" follow the order of creation, which was karim, Amal, Zineb.
  EXPECT_EQ(names({.sort = "recent"}), (Names{"Zineb", "Amal", "karim"}));
  EXPECT_EQ(names({.sort = "old"}), (Names{"karim", "Amal", "Zineb"}));
  // Case is ignored: by bytes, the lower-case "karim" would come after "Zineb".
  EXPECT_EQ(names({.sort = "name"}), (Names{"Amal", "karim", "Zineb"}));
  // Highest debt first: 9000, 500, -100. An unknown sort or none gives this sequence too.
  EXPECT_EQ(names({.sort = "balance"}), (Names{"Amal", "karim", "Zineb"}));
  EXPECT_EQ(names({.sort = "anything"}), (Names{"Amal", "karim", "Zineb"}));
  EXPECT_EQ(names({}), (Names{"Amal", "karim", "Zineb"}));

  // A debtor owes more than zero, so Zineb at -100 is left out.
  EXPECT_EQ(names({.debtorsOnly = true}), (Names{"Amal", "karim"}));
  // The search is trimmed, ignores case and matches any part of the name or the phone: "1122" is
  // found inside 0611223344.
  EXPECT_EQ(names({.search = " AMAL "}), (Names{"Amal"}));
  EXPECT_EQ(names({.search = "1122"}), (Names{"Amal"}));
  EXPECT_EQ(names({.search = "06", .sort = "name"}), (Names{"Amal", "karim"}));
  EXPECT_EQ(names({.search = "0000", .debtorsOnly = true}), (Names{"karim"}));
  // Typed characters are matched as they are, never as LIKE wildcards.
  EXPECT_EQ(names({.search = "%"}), Names{});
  EXPECT_EQ(names({.search = "_"}), Names{});
}

TEST_F(CustomersTest, APaymentLowersTheBalanceUpToItExactly) {
  const auto id = save("سعيد");
  const CustomerPaymentInput pay{.customerId = id, .amount = 1, .method = "cash"};
  // No debt, nothing to pay.
  EXPECT_EQ(refusal([&] { recordCustomerPayment(ctxFor(cashier), pay); }).what(),
            std::string("المبلغ أكبر من دين الزبون."));
  giveCredit(id, 5000);

  for (const nlohmann::json& bad :
       {nlohmann::json(0), nlohmann::json(-100), nlohmann::json(10.5), nlohmann::json("10")}) {
    auto input = pay;
    input.amount = bad;
    EXPECT_EQ(refusal([&] { recordCustomerPayment(ctxFor(cashier), input); }).what(), std::string("المبلغ غير صالح."))
        << bad;
  }
  auto unknown = pay;
  unknown.customerId = "nope";
  EXPECT_EQ(refusal([&] { recordCustomerPayment(ctxFor(cashier), unknown); }).what(), std::string("الزبون غير موجود."));

  auto tooMuch = pay;
  // One more than the 5000 owed. The refusal leaves the balance untouched.
  tooMuch.amount = 5001;
  EXPECT_EQ(refusal([&] { recordCustomerPayment(ctxFor(cashier), tooMuch); }).what(),
            std::string("المبلغ أكبر من دين الزبون."));
  EXPECT_EQ(customer(id)["balance"], 5000);

  recordCustomerPayment(ctxFor(cashier), {.customerId = id, .amount = 2000, .method = "card", .note = "دفعة"});
  recordCustomerPayment(ctxFor(cashier), {.customerId = id, .amount = 3000, .method = "cash"});
  EXPECT_EQ(customer(id)["balance"], 0);
  // 5000 - 2000 - 3000 leaves zero both in the stored balance and in the sum of the ledger.
  EXPECT_EQ(db->value("SELECT SUM(amount) FROM customer_ledger WHERE customer_id = ?", store::Params::array({id})), 0);

  const auto ledger = customerLedger(ctxFor(cashier), id);
  ASSERT_EQ(ledger.size(), 3u);
  // Newest first, and payments are stored as negative amounts.
  EXPECT_EQ(ledger[0]["kind"], "payment");
  EXPECT_EQ(ledger[0]["amount"], -3000);
  EXPECT_EQ(ledger[0]["method"], "cash");
  EXPECT_EQ(ledger[1]["amount"], -2000);
  EXPECT_EQ(ledger[1]["note"], "دفعة");
  EXPECT_EQ(ledger[2]["kind"], "sale");
  // A listed ledger row has exactly seven fields, so the user and session are read from the table
  // itself below.
  EXPECT_EQ(ledger[2].size(), 7u);

  const auto row = *db->get("SELECT * FROM customer_ledger WHERE id = ?", store::Params::array({ledger[0]["id"]}));
  EXPECT_EQ(row["user_id"], cashier.id);
  EXPECT_TRUE(row["session_id"].is_null());
  const auto entry = journal().back();
  EXPECT_EQ(entry["type"], "customer_payment");
  EXPECT_EQ(entry["ref_id"], ledger[0]["id"]);
  // The digest has the amount as it was paid, 3000, not the -3000 of the ledger row. Note and
  // session were not given, so they are absent from it.
  EXPECT_EQ(entry["digest"], digestOf({{"customerId", id}, {"amount", 3000}, {"method", "cash"}}));
}

TEST_F(CustomersTest, ACashPaymentCountsInTheDrawerOfItsSession) {
  const auto id = save("سعيد");
  giveCredit(id, 5000);
  const auto session = openSession(ctxFor(cashier), 1000)["id"].get<std::string>();
  recordCustomerPayment(ctxFor(cashier), {.customerId = id, .amount = 1500, .method = "cash", .sessionId = session});
  recordCustomerPayment(ctxFor(cashier),
                        {.customerId = id, .amount = 1000, .method = "transfer", .sessionId = session});

  const auto summary = sessionSummary(ctxFor(owner), session);
  EXPECT_EQ(summary.customerPaymentsCash, 1500);
  // 1000 at opening plus the 1500 in cash. The transfer lowers the debt but never enters the
  // drawer.
  EXPECT_EQ(summary.expectedCash, 2500);
  // The transfer is still journalled with its session, although it does not change that drawer's
  // cash.
  EXPECT_EQ(journal().back()["digest"],
            digestOf({{"customerId", id}, {"amount", 1000}, {"method", "transfer"}, {"sessionId", session}}));
}

}  // namespace
}  // namespace qasirola::accounts
