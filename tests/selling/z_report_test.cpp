/*
 * Checks the HTML of the closing report by searching for exact rows. Two tests pass hand-built
 * JSON, which lets them choose the figures and leave some out. The last one closes a real session
 * and compares the printed anchor with the journal entry in the database. The report shares the
 * receipt's frame and so follows receipt_width.
 */
#include <gmock/gmock.h>

#include "selling/z_report_html.h"
#include "selling_fixture.h"
#include "accounts/sessions.h"
#include "store/journal.h"
#include "store/settings.h"

namespace qasirola::selling::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class ZReportTest : public SellingTest {};

TEST_F(ZReportTest, PrintsEveryFigureOfTheClosingInTheReceiptFrame) {
  // The figures agree with each other: 50000 opening + 100000 cash − 2000 refunds + 1000 in − 3000
  // out + 400 gives 146400 expected, and 146000 counted leaves −400. A negative cashExpenses
  // therefore adds to the expected cash.
  const nlohmann::json report = {
      {"number", 12},
      {"openedAt", "2026-03-01T08:00:00.000Z"},
      {"closedAt", "2026-03-01T20:00:00.000Z"},
      {"openingCash", 50000},
      {"salesCount", 4},
      {"grossSales", 123456},
      {"discounts", 500},
      {"byMethod", {{"cash", 100000}, {"card", 23456}, {"transfer", 0}, {"credit", 0}}},
      {"returnsCount", 1},
      {"refunds", 2000},
      {"cashRefunds", 2000},
      {"customerPaymentsCash", 0},
      {"onlineCash", 0},
      {"cashIn", 1000},
      {"cashOut", 3000},
      {"cashExpenses", -400},
      {"expectedCash", 146400},
      {"countedCash", 146000},
      {"difference", -400},
  };
  store::setSettings(*db, {{"receipt_width", "80"}});
  const auto html = zReportHtml(*db, report, "<سعيد & co>");
  EXPECT_THAT(html, HasSubstr("size: 80mm auto"));
  EXPECT_THAT(html, HasSubstr("<div class=\"c b lg\">تقرير الصندوق Z #12</div>"));
  EXPECT_THAT(html, HasSubstr("<td>المسؤول</td><td class=\"val\">&lt;سعيد &amp; co&gt;</td>"));
  EXPECT_THAT(html, HasSubstr("<td>المبيعات</td><td class=\"amt\">1 234,56</td>"));
  // Refunds arrive as 2000 and are printed negated. The expenses row below has the minus in its
  // label and prints the value with its own sign.
  EXPECT_THAT(html, HasSubstr("<td>المرتجعات (1)</td><td class=\"amt\">-20,00</td>"));
  EXPECT_THAT(html, HasSubstr("<td>- مصاريف</td><td class=\"amt\">-4,00</td>"));
  EXPECT_THAT(html, HasSubstr("<tr class=\"total\"><td>الفرق</td><td class=\"amt\">-4,00</td>"));
  EXPECT_THAT(html, Not(HasSubstr("تحصيل طلبات الموقع")));
  EXPECT_THAT(html, HasSubstr("Qasirola POS"));
}

TEST_F(ZReportTest, AbsentFiguresPrintAsZeroAndOnlineCashShowsWhenThereIsSome) {
  // Nearly all keys are missing, byMethod included, and the fixed rows still print 0,00. The
  // online row appears for any value other than zero, so a negative one shows too.
  const auto html = zReportHtml(*db, {{"number", 3}, {"onlineCash", -1500}});
  EXPECT_THAT(html, HasSubstr("<td>+ تحصيل طلبات الموقع</td><td class=\"amt\">-15,00</td>"));
  EXPECT_THAT(html, HasSubstr("<td>المعدود</td><td class=\"amt\">0,00</td>"));
  EXPECT_THAT(html, HasSubstr("<td>كريدي</td><td class=\"amt\">0,00</td>"));
  EXPECT_THAT(html, Not(HasSubstr("المسؤول")));
  EXPECT_THAT(html, HasSubstr("size: 58mm auto"));
}

// The anchor is the closing's own entry: a later entry does not move it, so a reprint matches the
// paper printed at closing.
TEST_F(ZReportTest, CarriesTheAnchorOfTheClosingEntryOnEveryPrint) {
  openSession();
  const auto report = accounts::toJson(accounts::closeSession(ctxFor(manager), 0));
  // This has to be read before the next session opens, while the closing is still the newest
  // entry. The anchor is its seq, a colon and the first 16 characters of its hash.
  const auto closing = *db->get("SELECT seq, hash FROM journal ORDER BY seq DESC LIMIT 1");
  const std::string line = "<div class=\"c sm\">بصمة السجل: <span dir=\"ltr\">" +
                           std::to_string(closing["seq"].get<std::int64_t>()) + ":" +
                           closing["hash"].get<std::string>().substr(0, 16) + "</span></div>";
  EXPECT_THAT(zReportHtml(*db, report), HasSubstr(line));

  accounts::openSession(ctxFor(cashier), 0);
  EXPECT_THAT(zReportHtml(*db, report), HasSubstr(line));
  // A report whose closing is not in the journal prints no anchor.
  EXPECT_THAT(zReportHtml(*db, {{"sessionId", "elsewhere"}}), Not(HasSubstr("بصمة السجل")));
}

}  // namespace
}  // namespace qasirola::selling::testing
