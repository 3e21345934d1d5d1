/*
 * Checks the receipt HTML for posted sales, the bare frame and the settings preview by searching
 * the output for exact fragments. Sales go through the real posting code into the fixture's
 * database and saleReceipt reads them back by id, so a wrong figure can come from either side.
 * Some tests change settings between posting and printing, which shows what the sale fixes and
 * what is read at print time. Amounts go in as centimes and are expected as dirhams with a decimal
 * comma: 5850 appears as 58,50.
 */
#include <gmock/gmock.h>

#include "selling/receipts.h"
#include "selling_fixture.h"

namespace qasirola::selling::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class ReceiptsTest : public SellingTest {
 protected:
  // The base SetUp has to run first, as it creates the database and users that openSession and
  // product need. The shirt is taxed at 20 % (2000 is in hundredths of a percent) and the book not
  // at all, so the tax in the example comes from the shirt alone.
  void SetUp() override {
    SellingTest::SetUp();
    openSession();
    shirt = product({.name = "قميص", .price = 1500, .taxRate = 2000, .openingQty = 10});
    book = product({.name = "كتاب", .price = 4000, .openingQty = 10});
  }
  // The worked example: 65,00 DH of lines, 6,50 DH off the cart, 58,50 DH to pay.
  PostedSale example(double cash, std::optional<std::string> customerId = std::nullopt) {
    // The lines come to 2 × 1500 = 3000 and 4000 − 500 = 3500; the percent value 1000 means 10 %,
    // so 650 comes off 6500. cash is what the customer hands over, and anything above the total
    // becomes change.
    return postSale(ownerCtx(), {.lines = {line(shirt, 2), line(book, 1, 500)},
                                 .cartDiscount = CartDiscount{"percent", 1000},
                                 .payments = {{"cash", cash}},
                                 .customerId = std::move(customerId)});
  }
  std::string shirt, book;
};

TEST_F(ReceiptsTest, PrintsLinesBeforeTheCartDiscountAndTheTotalsAfterIt) {
  // Handing over 10000 for 5850 leaves 4150 of change. The cash row shows 58,50, the part kept,
  // not the 100,00 received.
  const auto html = saleReceipt(*db, example(10000).id);
  EXPECT_THAT(html, HasSubstr("<html lang=\"ar\" dir=\"rtl\">"));
  EXPECT_THAT(html, HasSubstr("<td class=\"amt b\">#1</td>"));
  EXPECT_THAT(html, HasSubstr("<td>البائع</td><td class=\"val\">المالك</td>"));
  EXPECT_THAT(html, HasSubstr("<td colspan=\"2\" class=\"b\">قميص</td>"));
  EXPECT_THAT(html, HasSubstr("2 × 15,00</span></td><td class=\"amt\">30,00</td>"));
  EXPECT_THAT(html, HasSubstr("1 × 40,00</span> (خصم 5,00)</td><td class=\"amt\">35,00</td>"));
  EXPECT_THAT(html, HasSubstr("<td>المجموع</td><td class=\"amt\">65,00</td>"));
  EXPECT_THAT(html, HasSubstr("<td>خصم</td><td class=\"amt\">-6,50</td>"));
  // The cart discount takes the shirt's 3000 down to 2700, and with tax inside the price 2700 × 20
  // / 120 = 450. Taxing the undiscounted 3000 would give 500.
  EXPECT_THAT(html, HasSubstr("<tr class=\"sm\"><td>منها الضريبة</td><td class=\"amt\">4,50</td>"));
  EXPECT_THAT(html, HasSubstr("<tr class=\"total\"><td>الإجمالي</td><td class=\"amt\">58,50 DH</td>"));
  EXPECT_THAT(html, HasSubstr("<td>نقداً</td><td class=\"amt\">58,50</td>"));
  EXPECT_THAT(html, HasSubstr("<td>الباقي للزبون</td><td class=\"amt b\">41,50</td>"));
  EXPECT_THAT(html, Not(HasSubstr("<td>الزبون</td>")));
  EXPECT_THAT(html, HasSubstr("شكراً لزيارتكم"));
  EXPECT_THAT(html, HasSubstr("Qasirola POS"));
}

TEST_F(ReceiptsTest, TheTotalsAddUpInEitherTaxMode) {
  // Every case is the worked example: the printed rows satisfy المجموع − خصم + الضريبة = الإجمالي,
  // with the tax either inside the lines (a part of the total) or added on top of them.
  struct Case {
    const char* name;
    const char* pricesIncludeTax;
    const char* reprintWith;  // the setting when the receipt is printed
    const char* taxRow;
    const char* total;
    // Where change is checked, this spans two rows joined by a newline, so they must also be
    // adjacent.
    const char* cashAndChange;
  };
  const Case cases[] = {
      {"prices with tax", "1", "1", "<tr class=\"sm\"><td>منها الضريبة</td><td class=\"amt\">4,50</td>", "58,50 DH",
       "<td>نقداً</td><td class=\"amt\">58,50</td></tr>\n<tr><td>الباقي للزبون</td><td class=\"amt b\">41,50</td>"},
      {"prices without tax", "0", "0", "<tr><td>الضريبة</td><td class=\"amt\">+5,40</td>", "63,90 DH",
       "<td>نقداً</td><td class=\"amt\">63,90</td></tr>\n<tr><td>الباقي للزبون</td><td class=\"amt b\">36,10</td>"},
      {"without tax, reprinted after the setting changed", "0", "1",
       "<tr><td>الضريبة</td><td class=\"amt\">+5,40</td>", "63,90 DH",
       "<td>نقداً</td><td class=\"amt\">63,90</td>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setting("prices_include_tax", c.pricesIncludeTax);
    // The setting in force here decides how the sale is taxed. With tax on top, 2700 × 20 % = 540
    // is added to 5850, giving 6390 and 3610 of change. The third case prints under the opposite
    // setting and must still show the tax on top, so the receipt follows the sale, not the current
    // setting.
    const auto sale = example(10000);
    setting("prices_include_tax", c.reprintWith);
    const auto html = saleReceipt(*db, sale.id);
    // Lines before the cart discount and before any tax added on top.
    EXPECT_THAT(html, HasSubstr("2 × 15,00</span></td><td class=\"amt\">30,00</td>"));
    EXPECT_THAT(html, HasSubstr("1 × 40,00</span> (خصم 5,00)</td><td class=\"amt\">35,00</td>"));
    // One fragment spans four rows, so their order is checked along with the amounts and nothing
    // may stand between them.
    EXPECT_THAT(html, HasSubstr("<tr><td>المجموع</td><td class=\"amt\">65,00</td></tr>\n"
                                "<tr><td>خصم</td><td class=\"amt\">-6,50</td></tr>\n" +
                                std::string(c.taxRow) + "</tr>\n<tr class=\"total\"><td>الإجمالي</td><td class=\"amt\">" +
                                c.total + "</td>"));
    EXPECT_THAT(html, HasSubstr(c.cashAndChange));
  }
}

TEST_F(ReceiptsTest, LongNamesWrapInsideTheRollInsteadOfWideningIt) {
  const auto seller = addUser("عبد الرحمن بن محمد بن عبد الله الإدريسي", "owner");
  const auto longCustomer = customer("SociétéInternationaleDeDistributionDuNord");
  const auto sale = postSale(ctxFor(seller), {.lines = {line(book)}, .payments = {{"cash", 4000}},
                                              .customerId = longCustomer});
  for (const char* width : {"58", "80"}) {
    SCOPED_TRACE(width);
    setting("receipt_width", width);
    const auto html = saleReceipt(*db, sale.id);
    // Names sit in cells that may wrap, even inside one long word; only amounts never wrap.
    EXPECT_THAT(html, HasSubstr("<td>البائع</td><td class=\"val\">عبد الرحمن"));
    EXPECT_THAT(html, HasSubstr("<td>الزبون</td><td class=\"val\">SociétéInternationale"));
    EXPECT_THAT(html, HasSubstr("td { padding: 0; vertical-align: top; overflow-wrap: anywhere; }"));
    EXPECT_THAT(html, Not(HasSubstr("td.val { text-align: left; white-space: nowrap")));
  }
}

TEST_F(ReceiptsTest, LeavesOutRowsThatHaveNothingToShow) {
  const auto customerId = customer("سعاد");
  // An untaxed book, paid exactly and without discount, so change, discount and tax would each be
  // zero.
  const auto html = saleReceipt(*db, postSale(ownerCtx(), {.lines = {line(book)}, .payments = {{"cash", 4000}},
                                                           .customerId = customerId}).id);
  EXPECT_THAT(html, HasSubstr("<td>الزبون</td><td class=\"val\">سعاد</td>"));
  EXPECT_THAT(html, Not(HasSubstr("الباقي للزبون")));
  EXPECT_THAT(html, Not(HasSubstr("<td>خصم</td>")));
  EXPECT_THAT(html, Not(HasSubstr("منها الضريبة")));
  // An unknown id yields an empty string, not an exception.
  EXPECT_EQ(saleReceipt(*db, "no-such-sale"), "");
}

TEST_F(ReceiptsTest, FrameFollowsTheRollWidthAndTheShopsDetails) {
  // An empty width and the unsupported 110 fall back to 58 mm. The page size and the width rule
  // must agree.
  for (const auto& [width, page] : std::vector<std::pair<std::string, std::string>>{
           {"80", "80mm"}, {"58", "58mm"}, {"", "58mm"}, {"110", "58mm"}}) {
    setting("receipt_width", width);
    const auto html = receiptFrame(*db, "<p>x</p>");
    EXPECT_THAT(html, HasSubstr("size: " + page + " auto")) << width;
    EXPECT_THAT(html, HasSubstr("width: " + page + ";")) << width;
  }

  // Only the name above the first separator when address, phone and ICE are empty.
  auto html = receiptFrame(*db, "<p>body</p>");
  // Cuts the text from the body tag up to the first separator. Without a body tag, find would
  // return npos and substr would throw std::out_of_range.
  const auto header = html.substr(html.find("<body>"), html.find("<div class=\"sep\">") - html.find("<body>"));
  EXPECT_EQ(header, "<body>\n<div class=\"c b lg\">متجري</div>\n");

  setting("store_address", "شارع الحسن الثاني");
  setting("store_phone", "0522000000");
  setting("store_ice", "001234567000089");
  html = receiptFrame(*db, "<p>body</p>");
  EXPECT_THAT(html, HasSubstr("<div class=\"c sm\">شارع الحسن الثاني</div>\n<div class=\"c sm\">0522000000</div>\n"
                              "<div class=\"c sm\">ICE: 001234567000089</div>\n<div class=\"sep\"></div>\n<p>body</p>"));
}

TEST_F(ReceiptsTest, SampleTakesTheEditedSettingsOverTheSavedOnesAndEscapesThem) {
  setting("store_phone", "0522000000");
  setting("receipt_footer", "شكراً");
  // store_ice holds a number, so it doesn't override anything, and as no ICE is saved its row
  // stays out. The phone and footer aren't edited and come from the saved settings.
  const nlohmann::ordered_json edited = {{"store_name", "<b>Atlas</b>"}, {"receipt_width", "80"}, {"store_ice", 7}};
  const auto html = sampleReceipt(*db, edited, "المالك");
  EXPECT_THAT(html, HasSubstr("&lt;b&gt;Atlas&lt;/b&gt;"));
  EXPECT_THAT(html, HasSubstr("width: 80mm;"));
  EXPECT_THAT(html, HasSubstr("0522000000"));
  EXPECT_THAT(html, HasSubstr("شكراً"));
  // Only texts override; anything else leaves the saved value.
  EXPECT_THAT(html, Not(HasSubstr("ICE:")));
  EXPECT_THAT(html, HasSubstr("المالك"));
}

TEST_F(ReceiptsTest, EscapesEveryStoredText) {
  const auto hostile = product({.name = "<img src=x onerror=alert(1)>", .price = 100});
  setting("store_name", "\"Shop\" & <b>");
  const auto customerId = customer("<script>x</script>");
  const auto html = saleReceipt(*db, postSale(ownerCtx(), {.lines = {line(hostile)}, .payments = {{"cash", 100}},
                                                           .customerId = customerId}).id);
  // The negative checks search the whole page for raw tags; the positive ones below prove that the
  // texts are still printed in escaped form, not dropped.
  EXPECT_THAT(html, Not(HasSubstr("<img")));
  EXPECT_THAT(html, Not(HasSubstr("<script>")));
  EXPECT_THAT(html, Not(HasSubstr("<b>")));
  EXPECT_THAT(html, HasSubstr("&lt;img src=x onerror=alert(1)&gt;"));
  EXPECT_THAT(html, HasSubstr("&quot;Shop&quot; &amp; &lt;b&gt;"));
  EXPECT_THAT(html, HasSubstr("&lt;script&gt;x&lt;/script&gt;"));
}

}  // namespace
}  // namespace qasirola::selling::testing
