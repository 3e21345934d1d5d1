#include <gmock/gmock.h>

#include "selling/z_report_html.h"
#include "selling_fixture.h"
#include "store/settings.h"

namespace qasirola::selling::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class ZReportTest : public SellingTest {};

TEST_F(ZReportTest, PrintsEveryFigureOfTheClosingInTheReceiptFrame) {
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
  EXPECT_THAT(html, HasSubstr("<td>المرتجعات (1)</td><td class=\"amt\">-20,00</td>"));
  EXPECT_THAT(html, HasSubstr("<td>- مصاريف</td><td class=\"amt\">-4,00</td>"));
  EXPECT_THAT(html, HasSubstr("<tr class=\"total\"><td>الفرق</td><td class=\"amt\">-4,00</td>"));
  EXPECT_THAT(html, Not(HasSubstr("تحصيل طلبات الموقع")));
  EXPECT_THAT(html, HasSubstr("Qasirola POS"));
}

TEST_F(ZReportTest, AbsentFiguresPrintAsZeroAndOnlineCashShowsWhenThereIsSome) {
  const auto html = zReportHtml(*db, {{"number", 3}, {"onlineCash", -1500}});
  EXPECT_THAT(html, HasSubstr("<td>+ تحصيل طلبات الموقع</td><td class=\"amt\">-15,00</td>"));
  EXPECT_THAT(html, HasSubstr("<td>المعدود</td><td class=\"amt\">0,00</td>"));
  EXPECT_THAT(html, HasSubstr("<td>كريدي</td><td class=\"amt\">0,00</td>"));
  EXPECT_THAT(html, Not(HasSubstr("المسؤول")));
  EXPECT_THAT(html, HasSubstr("size: 58mm auto"));
}

}  // namespace
}  // namespace qasirola::selling::testing
