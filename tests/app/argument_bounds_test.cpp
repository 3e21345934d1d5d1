// What a hostile caller of the bridge may send where a number is expected: every reply is a
// refusal in Arabic (or a caller fault), never a crash, a wrapped number or a database error, and a
// caller without the right learns nothing about the arguments.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/app_fixture.h"

namespace qasirola::app::testing {
namespace {

// One more than the largest signed 64-bit value; converted without a check it would turn negative.
const Json TWO_POW_63 = Json(std::uint64_t{1} << 63);
// Converted to a signed 64-bit number without a check this would become -1.
const Json TWO_POW_64_MINUS_1 = Json(std::numeric_limits<std::uint64_t>::max());

// Opens the shop without signing anyone in, since the tests differ in whose rights they need.
class ArgumentBoundsTest : public AppTest {
 protected:
  void SetUp() override { open(); }

  // Returns the message for the caller to compare. The error name is checked as well, so a failure
  // of another kind does not pass as a refusal. Both checks record a failure and carry on, so one
  // run reports every bad value.
  std::string refusedWith(const std::string& cmd, const Json& args) {
    const auto reply = call(cmd, args);
    EXPECT_EQ(reply["ok"], false) << cmd << " " << args.dump();
    EXPECT_EQ(reply["error"]["name"], "PosError") << cmd << " " << reply.dump();
    return reply["error"]["message"];
  }
};

TEST_F(ArgumentBoundsTest, NumbersThatAreNotWholeOrBeyondTheRangeGetTheOperationsMessage) {
  signIn(OWNER_PIN);
  // Covers distinct ways to be wrong: an integer that fits 64 bits but is beyond the accepted
  // range, two that do not fit, a fraction, numeric text, a boolean and an array.
  const std::vector<Json> notAmounts = {Json(std::int64_t{1} << 62), TWO_POW_63, TWO_POW_64_MINUS_1, Json(0.5),
                                        Json("100"), Json(true), Json::array({1})};
  for (const auto& bad : notAmounts) {
    EXPECT_EQ(refusedWith("openSession", {{"openingCash", bad}}), "مبلغ الافتتاح غير صالح.") << bad;
    EXPECT_EQ(refusedWith("saveProduct", {{"name", "حليب"}, {"price", bad}}), "ثمن البيع غير صالح.") << bad;
    // The price is valid here, so the message has to come from the cost.
    EXPECT_EQ(refusedWith("saveProduct", {{"name", "حليب"}, {"price", 100}, {"cost", bad}}), "التكلفة غير صالحة.")
        << bad;
    EXPECT_EQ(refusedWith("saveCustomer", {{"name", "سعيد"}, {"credit_limit", bad}}), "سقف الكريدي غير صالح.") << bad;
  }
  // After all the rounds nothing may be stored: a refusal must not leave a partly saved product or
  // customer.
  EXPECT_EQ(ok("listProducts").size(), 0u);
  EXPECT_EQ(ok("listCustomers").size(), 0u);

  // The opening stock of 5 is the reference for the last check of this test.
  const auto milk = ok("saveProduct", {{"name", "حليب"}, {"price", 100}, {"openingQty", 5}});
  // 1.5 is refused for quantities as 0.5 is for amounts: stock is counted in whole units.
  for (const auto& bad : {TWO_POW_63, TWO_POW_64_MINUS_1, Json("x"), Json(1.5)}) {
    EXPECT_EQ(refusedWith("adjustStock", {{"productId", milk}, {"delta", bad}, {"reason", "adjustment"}}),
              "أدخل كمية صحيحة غير الصفر.")
        << bad;
    EXPECT_EQ(refusedWith("commitStocktake", {{"counts", {{{"productId", milk}, {"counted", bad}}}}}),
              "الكمية المعدودة غير صالحة.")
        << bad;
  }
  // The delta is valid, so this tests the reason alone, which must be one of the known ones.
  EXPECT_EQ(refusedWith("adjustStock", {{"productId", milk}, {"delta", 1}, {"reason", "theft"}}),
            "سبب تعديل المخزون غير معروف.");
  EXPECT_EQ(refusedWith("saveProduct", {{"name", "خبز"}, {"price", 100}, {"openingQty", "many"}}),
            "الكمية الافتتاحية غير صالحة.");
  EXPECT_EQ(refusedWith("saveVariant", {{"productId", milk}, {"kind", "colour"}, {"name", "أحمر"}}),
            "نوع الخيار غير معروف.");
  // None of the refused adjustments or stocktakes moved the stock.
  EXPECT_EQ(ok("stockQty", {{"productId", milk}}), 5);
}

// The totals are chosen so that adding them up overflows, which could otherwise make a huge
// payment look like a small or negative one.
TEST_F(ArgumentBoundsTest, ASaleOfWrappingPaymentsIsRefusedAndWritesNothing) {
  signIn(OWNER_PIN);
  ok("openSession", {{"openingCash", 0}});
  const auto milk = ok("saveProduct", {{"name", "حليب"}, {"price", 1000}});
  Json payments = Json::array();
  // 1024 payments of 2^53 add up to 2^63, one past the signed 64-bit maximum, although each amount
  // fits on its own.
  for (int i = 0; i < 1024; ++i) payments.push_back({{"method", "card"}, {"amount", std::int64_t{1} << 53}});
  const Json lines = {{{"productId", milk}, {"qty", 1}}};
  EXPECT_EQ(refusedWith("postSale", {{"lines", lines}, {"payments", payments}}), "مبلغ الدفع غير صالح.");
  // Here a single amount is already out of range, and the message is the same as for the
  // overflowing sum.
  EXPECT_EQ(refusedWith("postSale", {{"lines", lines}, {"payments", {{{"method", "cash"}, {"amount", TWO_POW_63}}}}}),
            "مبلغ الدفع غير صالح.");
  EXPECT_EQ(refusedWith("postSale", {{"lines", lines}, {"payments", {{{"method", "cheque"}, {"amount", 1000}}}}}),
            "طريقة دفع غير معروفة.");
  // Text is not converted to a number, even when it reads as a valid quantity.
  EXPECT_EQ(refusedWith("postSale", {{"lines", {{{"productId", milk}, {"qty", "2"}}}},
                                     {"payments", {{{"method", "cash"}, {"amount", 2000}}}}}),
            "الكمية غير صالحة.");
  // Payment methods and move kinds are closed sets; the amounts are valid, so the unknown word is
  // what gets refused.
  EXPECT_EQ(refusedWith("recordExpense", {{"category", "كراء"}, {"amount", 100}, {"method", "cheque"}}),
            "طريقة دفع غير معروفة.");
  EXPECT_EQ(refusedWith("recordCashMove", {{"kind", "sideways"}, {"amount", 100}, {"reason", "فكة"}}),
            "نوع الحركة غير معروف.");
  // An open session and a real product were in place, so an empty list shows that the refusals
  // themselves prevented the sales.
  EXPECT_EQ(ok("searchSales").size(), 0u);
}

TEST_F(ArgumentBoundsTest, TextsOfAMegabyteAreRefused) {
  signIn(OWNER_PIN);
  // 1 << 20 is 1048576 characters, far over the limits of 120 and 500 named in the messages.
  const std::string megabyte(1 << 20, 'x');
  EXPECT_EQ(refusedWith("saveProduct", {{"name", megabyte}, {"price", 100}}), "الاسم طويل جداً (120 حرفاً على الأكثر).");
  EXPECT_EQ(refusedWith("saveCustomer", {{"name", "سعيد"}, {"note", megabyte}}), "النص طويل جداً (500 حرف على الأكثر).");
  EXPECT_EQ(refusedWith("saveSettings", {{"values", {{"store_name", megabyte}}}}), "قيمة الإعداد طويلة جداً.");
  // The logo is a shrunk picture: larger than any other setting, still bounded.
  const std::string logo = "data:image/png;base64," + std::string(90'000, 'A');
  // 90022 characters with the prefix, accepted for the logo; the same prefix with a megabyte
  // behind it is refused below.
  ok("saveSettings", {{"values", {{"store_logo", logo}}}});
  EXPECT_EQ(refusedWith("saveSettings", {{"values", {{"store_logo", "data:image/png;base64," + megabyte}}}}),
            "قيمة الإعداد طويلة جداً.");
}

TEST_F(ArgumentBoundsTest, RatesAndIntervalsInTheSettingsHaveRanges) {
  signIn(OWNER_PIN);
  // Settings may arrive as text or as numbers, so both forms are tried. Exponents and decimals are
  // refused as text, and 2^63 must not wrap into the range.
  for (const Json& bad : {Json("1e30"), Json("-5"), Json("12.5"), Json(10001), Json(-1), TWO_POW_63}) {
    EXPECT_EQ(refusedWith("saveSettings", {{"values", {{"cashier_max_discount_bp", bad}}}}), "حد خصم الكاشير غير صالح.")
        << bad;
  }
  EXPECT_EQ(refusedWith("saveSettings", {{"values", {{"default_tax_rate", "abc"}}}}), "نسبة الضريبة غير صالحة.");
  // A well-formed number can still be too small: 5 is refused here and 30 is accepted below.
  EXPECT_EQ(refusedWith("saveSettings", {{"values", {{"sync_interval_sec", "5"}}}}), "مدة المزامنة غير صالحة.");
  // Text and numbers are mixed in one call to show that valid values pass in either form.
  ok("saveSettings", {{"values", {{"cashier_max_discount_bp", "1000"}, {"default_tax_rate", 2000}, {"sync_interval_sec", "30"}}}});
  EXPECT_EQ(ok("getSetting", {{"key", "cashier_max_discount_bp"}}), "1000");
}

TEST_F(ArgumentBoundsTest, ACallerWithoutTheRightLearnsNothingAboutTheArguments) {
  signIn(CASHIER_PIN);
  struct Case {
    const char* cmd;
    Json args;
  };
  // One object with wrong types under the keys that several commands read. If a command checked
  // its arguments before the caller's rights, the reply would carry a different code than
  // "forbidden".
  const Json junk = {{"name", 5}, {"price", "x"}, {"kind", 7}, {"amount", Json::array()}, {"reason", 3},
                     {"counts", "x"}, {"productId", 1}, {"values", "x"}, {"category", 2}, {"refId", 9}};
  const std::vector<Case> cases = {{"saveProduct", junk},     {"saveVariant", junk},     {"saveCategory", junk},
                                   {"archiveProduct", junk},  {"adjustStock", junk},     {"commitStocktake", junk},
                                   {"recordCashMove", junk},  {"recordExpense", junk},   {"reverseCashEntry", junk},
                                   {"postReturn", junk},      {"addAttachment", junk},   {"saveSettings", junk},
                                   {"listSessions", {{"limit", "x"}}},   {"listExpenses", junk}};
  for (const auto& c : cases) {
    const auto reply = call(c.cmd, c.args);
    // Asserted because the error code read next exists only in a refused reply.
    ASSERT_EQ(reply["ok"], false) << c.cmd;
    EXPECT_EQ(reply["error"]["code"], "forbidden") << c.cmd << " " << reply.dump();
  }
}

}  // namespace
}  // namespace qasirola::app::testing
