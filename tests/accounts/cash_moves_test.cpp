/*
 * Drives cash moves, drawer expenses and their corrections through the public calls, then reads
 * the stored rows back with plain SQL to see what was really written. A cash entry belongs to the
 * session open when it is recorded, so the tests open a session first or check the refusal without
 * one. Corrections never touch the original row: they add an opposite one, and the session summary
 * must then add up. Journal digests are rebuilt by hand from the expected fields, which pins what
 * each entry covers. The last test needs no database and checks how free text is sorted into
 * categories.
 */
#include "accounts/cash_moves.h"

#include <gtest/gtest.h>

#include "accounts/cash_categories.h"
#include "accounts/cash_corrections.h"
#include "accounts/expenses.h"
#include "accounts/session_summary.h"
#include "accounts/sessions.h"
#include "accounts_fixture.h"

namespace qasirola::accounts {
namespace {

using testing::AccountsTest;
using testing::digestOf;
using testing::refusal;

class CashMovesTest : public AccountsTest {
 protected:
  // Every session opened here starts with 10000 in the drawer, the base of the expected cash
  // worked out in the correction test.
  std::string openBy(const store::Actor& actor) { return openSession(ctxFor(actor), 10000)["id"].get<std::string>(); }
  // The result is dereferenced without a check, so the id must be one that recordCashMove or
  // reverseCashEntry has just returned.
  store::Row moveRow(const std::string& id) {
    return *db->get("SELECT * FROM cash_moves WHERE id = ?", store::Params::array({id}));
  }
  store::Row expenseRow(const std::string& id) {
    return *db->get("SELECT * FROM expenses WHERE id = ?", store::Params::array({id}));
  }
};

TEST_F(CashMovesTest, AMoveNeedsAnOpenSessionAPositiveWholeAmountAndAReason) {
  const CashMoveInput valid{.kind = "in", .amount = 5000, .reason = "فكة"};
  EXPECT_EQ(refusal([&] { recordCashMove(ctxFor(manager), valid); }).what(), std::string("افتح الصندوق أولاً."));
  // The cashier opens the session and the manager's calls below get past the session check on it,
  // so a move does not need a session of one's own.
  openBy(cashier);

  // The amount is held as JSON, so a fraction or a quoted number reaches the check as typed
  // instead of being converted on the way. Zero and negative values are refused too: direction
  // comes from the kind, not from the sign.
  for (const nlohmann::json& bad :
       {nlohmann::json(0), nlohmann::json(-100), nlohmann::json(1.5), nlohmann::json("50")}) {
    auto input = valid;
    input.amount = bad;
    EXPECT_EQ(refusal([&] { recordCashMove(ctxFor(manager), input); }).what(), std::string("المبلغ غير صالح.")) << bad;
  }
  auto blank = valid;
  // Between the plain spaces is a no-break space (U+00A0). Trimming must remove it as well, or
  // this reason would count as filled in.
  blank.reason = " \u00a0 ";
  EXPECT_EQ(refusal([&] { recordCashMove(ctxFor(manager), blank); }).what(), std::string("اكتب سبب الحركة."));

  // Cashiers lack cash_moves; a manager's approval lends it, a cashier's does not.
  const auto forbidden = refusal([&] { recordCashMove(ctxFor(cashier), valid); });
  EXPECT_EQ(forbidden.code(), "forbidden");
  EXPECT_EQ(refusal([&] { recordCashMove(ctxFor(cashier, addUser("ك", "cashier")), valid); }).code(), "forbidden");
  EXPECT_NO_THROW(recordCashMove(ctxFor(cashier, manager), valid));
  // Only the approved call left a row; the refused ones wrote nothing.
  EXPECT_EQ(db->value("SELECT COUNT(*) FROM cash_moves"), 1);
}

TEST_F(CashMovesTest, AMoveIsFiledUnderACategoryOfItsKindAndJournalledWithIt) {
  const auto session = openBy(manager);
  // A supplier payment is an out category: on an in move it becomes "أخرى".
  const auto wrongKind =
      recordCashMove(ctxFor(manager), {.kind = "in", .amount = 100, .reason = "  تسديد  ", .category = "أداء مورد"});
  const auto listed = recordCashMove(
      ctxFor(manager),
      {.kind = "out", .amount = 200, .reason = "بنك", .category = "إيداع في البنك", .source = "whatsapp"});
  const auto missing = recordCashMove(ctxFor(manager), {.kind = "out", .amount = 300, .reason = "x"});

  // The row keeps the trimmed reason and the category that was settled on, not the one sent. With
  // no source given it becomes "counter".
  const auto row = moveRow(wrongKind);
  EXPECT_EQ(row["category"], "أخرى");
  EXPECT_EQ(row["reason"], "تسديد");
  EXPECT_EQ(row["session_id"], session);
  EXPECT_EQ(row["user_id"], manager.id);
  EXPECT_EQ(row["source"], "counter");
  EXPECT_TRUE(row["reversal_of"].is_null());
  EXPECT_EQ(moveRow(listed)["category"], "إيداع في البنك");
  EXPECT_EQ(moveRow(listed)["source"], "whatsapp");
  EXPECT_EQ(moveRow(missing)["category"], "أخرى");

  const auto entries = journal();
  // Opening the session wrote the first entry, so the three moves are entries 1 to 3.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[1]["type"], "cash_move");
  EXPECT_EQ(entries[1]["ref_id"], wrongKind);
  // The digest covers the reason as typed, spaces included, though the row stores it trimmed. The
  // category is the settled one, and the source is left out because none was given.
  EXPECT_EQ(entries[1]["digest"],
            digestOf({{"kind", "in"}, {"amount", 100}, {"reason", "  تسديد  "}, {"category", "أخرى"}}));
  EXPECT_EQ(entries[2]["digest"], digestOf({{"kind", "out"},
                                            {"amount", 200},
                                            {"reason", "بنك"},
                                            {"category", "إيداع في البنك"},
                                            {"source", "whatsapp"}}));
}

TEST_F(CashMovesTest, ExpensesNeedASessionOnlyWhenPaidFromTheDrawer) {
  // No session is open at this point. A card expense takes nothing from the drawer, so it is
  // accepted and its session_id stays null.
  const auto card = recordExpense(
      ctxFor(manager), {.category = " كهرباء وماء ", .amount = 45000, .method = "card", .note = "فاتورة مارس"});
  const auto row = expenseRow(card);
  EXPECT_TRUE(row["session_id"].is_null());
  EXPECT_EQ(row["category"], "كهرباء وماء");
  EXPECT_EQ(row["note"], "فاتورة مارس");
  // As with moves, the digest has the category with its outer spaces while the row has it trimmed.
  EXPECT_EQ(journal().back()["digest"],
            digestOf({{"category", " كهرباء وماء "}, {"amount", 45000}, {"method", "card"}, {"note", "فاتورة مارس"}}));

  const ExpenseInput cash{.category = "كراء", .amount = 1000, .method = "cash"};
  EXPECT_EQ(refusal([&] { recordExpense(ctxFor(manager), cash); }).what(),
            std::string("افتح الصندوق لتسجيل مصروف نقدي."));
  const auto session = openBy(manager);
  // The same input that was refused a moment ago is now accepted and tied to the open session,
  // which the caller did not have to name.
  EXPECT_EQ(expenseRow(recordExpense(ctxFor(manager), cash))["session_id"], session);

  for (const nlohmann::json& bad : {nlohmann::json(0), nlohmann::json(-500), nlohmann::json(2.25)}) {
    auto input = cash;
    input.amount = bad;
    EXPECT_EQ(refusal([&] { recordExpense(ctxFor(manager), input); }).what(), std::string("مبلغ المصروف غير صالح."))
        << bad;
  }
  auto blank = cash;
  blank.category = "  ";
  EXPECT_EQ(refusal([&] { recordExpense(ctxFor(manager), blank); }).what(), std::string("اختر فئة المصروف."));
  EXPECT_EQ(refusal([&] { recordExpense(ctxFor(cashier), cash); }).code(), "forbidden");
  EXPECT_NO_THROW(recordExpense(ctxFor(cashier, owner), cash));
}

TEST_F(CashMovesTest, ACorrectionIsAnOppositeEntryOfTheSessionOpenNow) {
  openBy(manager);
  const auto move = recordCashMove(ctxFor(manager), {.kind = "out", .amount = 7000, .reason = "إيداع"});
  const auto expense = recordExpense(ctxFor(manager), {.category = "صيانة", .amount = 2500, .method = "cash"});
  const auto cardExpense = recordExpense(ctxFor(manager), {.category = "نقل", .amount = 900, .method = "card"});
  // The originals now sit in a closed session, so a correction has to land in whichever session is
  // open later.
  closeSession(ctxFor(manager), 0);

  EXPECT_EQ(refusal([&] { reverseCashEntry(ctxFor(manager), "cash_move", move, "خطأ"); }).what(),
            std::string("افتح الصندوق أولاً."));
  const auto now = openBy(cashier);
  EXPECT_EQ(refusal([&] { reverseCashEntry(ctxFor(manager), "cash_move", move, "  "); }).what(),
            std::string("اكتب سبب التصحيح."));
  EXPECT_EQ(refusal([&] { reverseCashEntry(ctxFor(cashier), "cash_move", move, "خطأ"); }).code(), "forbidden");

  const auto fix = reverseCashEntry(ctxFor(manager), "cash_move", move, " مبلغ خاطئ ");
  // Money that went out comes back as an "in" move of the same positive amount. The reason joins
  // the trimmed explanation with the original one, and reversal_of links the two rows.
  const auto fixed = moveRow(fix);
  EXPECT_EQ(fixed["kind"], "in");
  EXPECT_EQ(fixed["amount"], 7000);
  EXPECT_EQ(fixed["reason"], "تصحيح: مبلغ خاطئ (أصل: إيداع)");
  EXPECT_EQ(fixed["category"], "تصحيح");
  EXPECT_EQ(fixed["reversal_of"], move);
  EXPECT_EQ(fixed["session_id"], now);
  EXPECT_EQ(journal().back()["digest"], digestOf({{"kind", "in"},
                                                  {"amount", 7000},
                                                  {"reason", "تصحيح: مبلغ خاطئ (أصل: إيداع)"},
                                                  {"category", "تصحيح"},
                                                  {"reversalOf", move}}));

  const auto expenseFix = reverseCashEntry(ctxFor(manager), "expense", expense, "مكرر");
  const auto negative = expenseRow(expenseFix);
  // An expense has no kind to flip, so its correction carries the negated amount, 2500 becoming
  // -2500, with the category and method unchanged.
  EXPECT_EQ(negative["amount"], -2500);
  EXPECT_EQ(negative["category"], "صيانة");
  EXPECT_EQ(negative["method"], "cash");
  EXPECT_EQ(negative["note"], "تصحيح: مكرر");
  EXPECT_EQ(negative["reversal_of"], expense);
  EXPECT_EQ(negative["session_id"], now);
  const auto cardFix = expenseRow(reverseCashEntry(ctxFor(owner), "expense", cardExpense, "خطأ"));
  EXPECT_EQ(cardFix["amount"], -900);
  // The card expense never touched the drawer, so its correction has no session either and stays
  // out of the summary below.
  EXPECT_TRUE(cardFix["session_id"].is_null());

  // The session open now gets the money back: +7000 in, -(-2500) expenses.
  const auto summary = sessionSummary(ctxFor(owner), now);
  EXPECT_EQ(summary.cashIn, 7000);
  EXPECT_EQ(summary.cashExpenses, -2500);
  // 10000 at opening, plus 7000 returned by the move and 2500 by the expense, gives 19500.
  EXPECT_EQ(summary.expectedCash, 10000 + 7000 + 2500);

  // For moves and for expenses alike: a correction cannot itself be corrected, an original can be
  // corrected only once, and an unknown id has its own message.
  const struct {
    const char* type;
    std::string id;
    const char* message;
  } refused[] = {
      {"cash_move", fix, "لا يمكن عكس حركة تصحيح."},  {"cash_move", move, "سبق تصحيح هذه الحركة."},
      {"cash_move", "nope", "الحركة غير موجودة."},    {"expense", expenseFix, "لا يمكن عكس حركة تصحيح."},
      {"expense", expense, "سبق تصحيح هذا المصروف."}, {"expense", "nope", "المصروف غير موجود."},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(refusal([&] { reverseCashEntry(ctxFor(owner), c.type, c.id, "مرة أخرى"); }).what(),
              std::string(c.message))
        << c.type << " " << c.message;
  }
  // Two moves are one original and its correction; four expenses are two originals and theirs. The
  // six refused calls added nothing.
  EXPECT_EQ(db->value("SELECT COUNT(*) FROM cash_moves"), 2);
  EXPECT_EQ(db->value("SELECT COUNT(*) FROM expenses"), 4);
  EXPECT_TRUE(store::verifyJournal(*db).ok);
}

TEST_F(CashMovesTest, ExpensesAreListedNewestFirstWithinTheRange) {
  openBy(manager);
  const auto first = recordExpense(ctxFor(manager), {.category = "كراء", .amount = 100, .method = "cash"});
  const auto second = recordExpense(ctxFor(owner), {.category = "أجور", .amount = 200, .method = "transfer"});
  const auto third = recordExpense(ctxFor(manager), {.category = "نقل", .amount = 300, .method = "card"});
  // The bounds come from the stored timestamps, so the three expenses must have different ones for
  // the narrow range below to single one out.
  const auto at = [&](const std::string& id) { return expenseRow(id)["created_at"].get<std::string>(); };

  const auto all = listExpenses(ctxFor(manager), "2026-01-01T00:00:00.000Z", "2027-01-01T00:00:00.000Z");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]["id"], third);
  EXPECT_EQ(all[1]["id"], second);
  EXPECT_EQ(all[1]["user_name"], "المالك");
  EXPECT_EQ(all[2]["id"], first);

  // From inclusive, to exclusive.
  const auto middle = listExpenses(ctxFor(manager), at(second), at(third));
  ASSERT_EQ(middle.size(), 1u);
  EXPECT_EQ(middle[0]["id"], second);

  EXPECT_EQ(refusal([&] { listExpenses(ctxFor(cashier), at(first), at(third)); }).code(), "forbidden");
}

// The kind decides the side of the category: bank words give a withdrawal for "in" and a deposit
// for "out", and owner words split the same way. Upper case matches too, and text without a known
// word, or empty text, falls into "أخرى".
TEST(CashCategories, FreeTextIsFiledByBankThenOwnerWords) {
  const struct {
    const char* kind;
    const char* text;
    const char* category;
  } cases[] = {
      {"in", "سحبت من البنك الشعبي", "سحب من البنك"},
      {"out", "Versement BANQUE", "إيداع في البنك"},
      {"out", "depot CIH", "إيداع في البنك"},
      {"out", "خديت 200 من الصندوق", "سحب المالك"},
      {"in", "Patron a ramené de la monnaie", "تمويل من المالك"},
      // Bank words win over owner words.
      {"in", "owner bank", "سحب من البنك"},
      {"out", "فكة", "أخرى"},
      {"in", "", "أخرى"},
  };
  for (const auto& c : cases) EXPECT_EQ(cashMoveCategoryFromText(c.kind, c.text), c.category) << c.text;
}

}  // namespace
}  // namespace qasirola::accounts
