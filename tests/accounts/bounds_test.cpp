// Amounts, methods, kinds and texts of the drawer and of customers: every one outside its range or
// list is refused in the operation's own words, before anything is written.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "accounts/cash_corrections.h"
#include "accounts/cash_moves.h"
#include "accounts/customer_ledger.h"
#include "accounts/customers.h"
#include "accounts/expenses.h"
#include "accounts/sessions.h"
#include "accounts_fixture.h"
#include "catalog/amounts.h"
#include "catalog/text_limits.h"

namespace qasirola::accounts {
namespace {

using catalog::MONEY_MAX;
using nlohmann::json;
using testing::AccountsTest;
using testing::refusal;

// 1,048,576 characters of one byte each, used wherever a text has to exceed its limit.
const std::string ONE_MEGABYTE(1 << 20, 'x');
const std::string NOTE_TOO_LONG(catalog::NOTE_TOO_LONG);

// Amounts that no operation takes, whatever its own lower bound.
std::vector<json> outOfRange() {
  // The first value is just past the limit. 2^62 still fits a signed 64-bit integer, while 2^63
  // and the largest unsigned value would turn negative if read as one, and so could slip under an
  // upper bound. The double is 2^53, from where doubles no longer tell neighbouring whole numbers
  // apart. Infinity, a fraction, a string and null are not whole amounts at all. Negative numbers
  // are left out because they depend on each operation's lower bound.
  return {json(MONEY_MAX + 1),
          json(std::int64_t{1} << 62),
          json(std::uint64_t{1} << 63),
          json(std::numeric_limits<std::uint64_t>::max()),
          json(9007199254740992.0),
          json(std::numeric_limits<double>::infinity()),
          json(0.5),
          json("100"),
          json(nullptr)};
}

class AccountsBoundsTest : public AccountsTest {
 protected:
  // The table name is joined into the SQL because a placeholder can stand for a value but not for
  // a table. Callers pass fixed names.
  std::int64_t count(const std::string& table) {
    return db->value("SELECT count(*) FROM " + table).get<std::int64_t>();
  }
};

TEST_F(AccountsBoundsTest, OpeningFloatAndCountedCashStayWithinTheMoneyRange) {
  for (const auto& bad : outOfRange()) {
    EXPECT_STREQ(refusal([&] { openSession(ctxFor(cashier), bad); }).what(), "مبلغ الافتتاح غير صالح.") << bad;
  }
  // The refused openings must leave no session behind.
  EXPECT_EQ(count("sessions"), 0);

  // The limit itself is accepted. This session has to survive the refused closings that follow,
  // since the last line of the test closes it.
  openSession(ctxFor(cashier), MONEY_MAX);
  for (const auto& bad : outOfRange()) {
    EXPECT_STREQ(refusal([&] { closeSession(ctxFor(cashier), bad); }).what(), "المبلغ المعدود غير صالح.") << bad;
  }
  // The counted amount of 0 is valid, so the note is the only thing left to refuse.
  EXPECT_STREQ(refusal([&] { closeSession(ctxFor(cashier), 0, ONE_MEGABYTE); }).what(), NOTE_TOO_LONG.c_str());
  // The float was MONEY_MAX and nothing moved since, so counting MONEY_MAX leaves a difference of
  // 0. It also shows that the refused attempts did not close the session.
  EXPECT_EQ(closeSession(ctxFor(cashier), MONEY_MAX).difference, 0);
}

TEST_F(AccountsBoundsTest, CashMovesAndExpensesCheckAmountKindMethodAndTexts) {
  openSession(ctxFor(cashier), 10000);
  // A valid move; the cases below copy it and spoil one field each, so the message can only be
  // about that field.
  const CashMoveInput move{.kind = "in", .amount = 5000, .reason = "فكة"};
  for (const auto& bad : outOfRange()) {
    auto input = move;
    input.amount = bad;
    EXPECT_STREQ(refusal([&] { recordCashMove(ctxFor(manager), input); }).what(), "المبلغ غير صالح.") << bad;
  }
  // Kinds are matched exactly: "IN" is not taken for "in", just as "Cash" is not taken for "cash"
  // among the expense methods below.
  for (const auto* kind : {"", "IN", "sideways"}) {
    auto input = move;
    input.kind = kind;
    EXPECT_STREQ(refusal([&] { recordCashMove(ctxFor(manager), input); }).what(), "نوع الحركة غير معروف.") << kind;
  }
  auto longReason = move;
  longReason.reason = ONE_MEGABYTE;
  EXPECT_STREQ(refusal([&] { recordCashMove(ctxFor(manager), longReason); }).what(), NOTE_TOO_LONG.c_str());

  const ExpenseInput expense{.category = "كراء", .amount = 1500, .method = "cash"};
  for (const auto& bad : outOfRange()) {
    auto input = expense;
    input.amount = bad;
    EXPECT_STREQ(refusal([&] { recordExpense(ctxFor(manager), input); }).what(), "مبلغ المصروف غير صالح.") << bad;
  }
  // "credit" is a word the shop uses for customers' debts, but it is not a way to pay an expense.
  for (const auto* method : {"", "credit", "cheque", "Cash"}) {
    auto input = expense;
    input.method = method;
    EXPECT_STREQ(refusal([&] { recordExpense(ctxFor(manager), input); }).what(), "طريقة دفع غير معروفة.") << method;
  }
  auto longNote = expense;
  longNote.note = ONE_MEGABYTE;
  EXPECT_STREQ(refusal([&] { recordExpense(ctxFor(manager), longNote); }).what(), NOTE_TOO_LONG.c_str());
  auto longCategory = expense;
  longCategory.category = ONE_MEGABYTE;
  EXPECT_STREQ(refusal([&] { recordExpense(ctxFor(manager), longCategory); }).what(),
               std::string(catalog::NAME_TOO_LONG).c_str());
  // There is no cash move with the id "x", so the answer about the note shows that the text is
  // checked before the entry is looked up.
  EXPECT_STREQ(refusal([&] { reverseCashEntry(ctxFor(manager), "cash_move", "x", ONE_MEGABYTE); }).what(),
               NOTE_TOO_LONG.c_str());
  EXPECT_EQ(count("cash_moves"), 0);
  EXPECT_EQ(count("expenses"), 0);

  // The largest amounts are kept, and so is their correction.
  const auto id = recordExpense(ctxFor(manager), {.category = "كراء", .amount = MONEY_MAX, .method = "transfer"});
  // The correction takes no amount from the caller. It gets it from the expense, here MONEY_MAX,
  // and that must not be refused as out of range.
  EXPECT_NO_THROW(reverseCashEntry(ctxFor(manager), "expense", id, "خطأ"));
}

TEST_F(AccountsBoundsTest, CustomersCheckLimitPaymentMethodAndTexts) {
  // UNREADABLE_NUMBER has to be refused like the limits that are too high. It must not be accepted
  // as no limit, which is what happens to the ordinary negative number further down.
  for (const std::int64_t limit : {MONEY_MAX + 1, INT64_MAX, catalog::UNREADABLE_NUMBER}) {
    EXPECT_STREQ(refusal([&] { saveCustomer(ctxFor(cashier), {.name = "سعيد", .creditLimit = limit}); }).what(),
                 "سقف الكريدي غير صالح.")
        << limit;
  }
  EXPECT_STREQ(refusal([&] { saveCustomer(ctxFor(cashier), {.name = ONE_MEGABYTE}); }).what(),
               std::string(catalog::NAME_TOO_LONG).c_str());
  // The phone is held to the limit for codes, not to the one for names or notes, and so answers
  // with another message.
  EXPECT_STREQ(refusal([&] { saveCustomer(ctxFor(cashier), {.name = "سعيد", .phone = ONE_MEGABYTE}); }).what(),
               std::string(catalog::CODE_TOO_LONG).c_str());
  EXPECT_STREQ(refusal([&] { saveCustomer(ctxFor(cashier), {.name = "سعيد", .note = ONE_MEGABYTE}); }).what(),
               NOTE_TOO_LONG.c_str());
  EXPECT_EQ(count("customers"), 0);

  // A negative limit still means none.
  const auto id = saveCustomer(ctxFor(cashier), {.name = "سعيد", .creditLimit = -500});
  // The limit is stored as 0, not as the -500 that was passed.
  EXPECT_EQ((*getCustomer(ctxFor(cashier), id))["credit_limit"], 0);
  // Gives the customer a debt of 5000, so that the payment of 1000 below is wrong only in the
  // field each case changes.
  giveCredit(id, 5000);

  const CustomerPaymentInput payment{.customerId = id, .amount = 1000, .method = "cash"};
  for (const auto& bad : outOfRange()) {
    auto input = payment;
    input.amount = bad;
    EXPECT_STREQ(refusal([&] { recordCustomerPayment(ctxFor(cashier), input); }).what(), "المبلغ غير صالح.") << bad;
  }
  for (const auto* method : {"", "credit", "bitcoin"}) {
    auto input = payment;
    input.method = method;
    EXPECT_STREQ(refusal([&] { recordCustomerPayment(ctxFor(cashier), input); }).what(), "طريقة دفع غير معروفة.")
        << method;
  }
  auto longNote = payment;
  longNote.note = ONE_MEGABYTE;
  EXPECT_STREQ(refusal([&] { recordCustomerPayment(ctxFor(cashier), longNote); }).what(), NOTE_TOO_LONG.c_str());
  // Had one of the refused payments been written, the balance would have moved away from 5000.
  EXPECT_EQ((*getCustomer(ctxFor(cashier), id))["balance"], 5000);
}

TEST_F(AccountsBoundsTest, PermissionComesBeforeTheArguments) {
  // A cashier has neither right; what is wrong with the arguments is not his business.
  EXPECT_EQ(refusal([&] { recordCashMove(ctxFor(cashier), {.kind = "x", .amount = "y", .reason = ONE_MEGABYTE}); })
                .code(),
            "forbidden");
  // Category, amount and method are all wrong and no session is open either, yet the answer is
  // about the right to record expenses.
  EXPECT_EQ(refusal([&] { recordExpense(ctxFor(cashier), {.category = "", .amount = -1, .method = "z"}); }).code(),
            "forbidden");
}

}  // namespace
}  // namespace qasirola::accounts
