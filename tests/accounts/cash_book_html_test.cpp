/*
 * Renders a cash book of two entries with cashBookHtml and looks for the pieces of the page that
 * matter: dates, escaped texts, amounts, marks and totals. The shop's name, ICE and colour come
 * from settings saved beforehand; the entries and totals are made by hand. The time zone of the
 * process is changed during the rendering only.
 */
#include "accounts/cash_book_html.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <ctime>

#include "store/database.h"
#include "store/settings.h"

namespace qasirola::accounts {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(CashBookHtmlTest, PrintsUtcDatesEscapedTextsMarksAndTotals) {
  auto db = store::Database::create();
  store::setSettings(*db, {{"store_name", "Chez <Ali>"}, {"store_ice", "0015"}, {"doc_color", "#aa0000"}});
  // A till west of Greenwich: the page still shows the stored UTC date and time. The shop's own zone
  // comes back afterwards, for the tests that run after this one in the same program.
  const std::string shopZone = std::getenv("TZ") ? std::getenv("TZ") : "";
  // In New York the opening at 00:30 UTC on 1 March is 19:30 on 28 February, so a page using local
  // time would show another day. tzset makes the C library take up the new value.
  setenv("TZ", "America/New_York", 1);
  tzset();
  CashBook book;
  CashBookEntry opening;
  opening.at = "2026-03-01T00:30:00.000Z";
  opening.kind = "opening";
  opening.sessionNumber = 4;
  opening.label = "افتتاح الصندوق رقم 4";
  opening.cashIn = 10000;
  opening.balance = 10000;
  book.entries.push_back(opening);
  CashBookEntry move;
  move.at = "2026-03-31T23:59:00.000Z";
  move.kind = "out";
  move.sessionNumber = 4;
  move.label = "<b>bank</b> & \"co\"";
  move.user = "المسير";
  move.cashOut = 2500;
  move.balance = 7500;
  move.reversed = true;
  move.attachments = 2;
  book.entries.push_back(move);
  book.totals = {0, 2500, -2500, 2};

  const auto html = cashBookHtml(*db, book, "2026-03-01T00:00:00.000Z", "2026-04-01T00:00:00.000Z");
  // Restored before the checks, so that the zone is already back whatever they find.
  setenv("TZ", shopZone.c_str(), 1);
  tzset();
  EXPECT_THAT(html, HasSubstr("size: A4 landscape; margin: 10mm"));
  EXPECT_THAT(html, HasSubstr("<title>دفتر الصندوق — Chez &lt;Ali&gt;</title>"));
  EXPECT_THAT(html, HasSubstr("border-bottom: 3px solid #aa0000"));
  EXPECT_THAT(html, HasSubstr("ICE : 0015"));
  // The end passed in is midnight on 1 April and is not part of the period, so the page names the
  // day before it.
  EXPECT_THAT(html, HasSubstr("من 01/03/2026 إلى 31/03/2026"));
  EXPECT_THAT(html, HasSubstr("<td>01/03/2026 00:30</td>"));
  EXPECT_THAT(html, HasSubstr("<td>31/03/2026 23:59</td>"));
  // The label is escaped, but the mark for a corrected entry is added after it as real markup.
  EXPECT_THAT(html, HasSubstr("&lt;b&gt;bank&lt;/b&gt; &amp; &quot;co&quot; <i>(مصحَّحة)</i>"));
  EXPECT_THAT(html, Not(HasSubstr("<b>bank")));
  EXPECT_THAT(html, HasSubstr("<td>الصندوق · المسير</td>"));
  // Amounts are in hundredths: 2500 out is printed as 25,00 and the balance of 7500 as 75,00.
  EXPECT_THAT(html, HasSubstr("<td class=\"amt out\">25,00 DH</td><td class=\"amt bal\">75,00 DH</td><td>📎2</td>"));
  EXPECT_THAT(html, HasSubstr("<tr class=\"edge\">"));
  EXPECT_THAT(html, HasSubstr("<td colspan=\"7\">المجموع (2 حركة)</td>"));
  EXPECT_THAT(html, HasSubstr("<td class=\"amt bal\">-25,00 DH</td>"));
  EXPECT_THAT(html, HasSubstr("توقيع المسؤول عن الصندوق"));
  EXPECT_THAT(html, HasSubstr("توقيع المحاسب"));
}

}  // namespace
}  // namespace qasirola::accounts
