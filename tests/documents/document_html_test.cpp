/*
 * Tests the printable HTML page of quotes and invoices by searching it for exact pieces of markup.
 * Small builders make lines and documents with consistent totals, and the fixture renders them
 * against a fresh database, with options that can override the stored settings. The tests cover
 * the optional columns, tax breakdown, stamps, languages, templates, branding, escaping and the
 * order of the parts. A last test checks the sample invoice used to preview settings, first its
 * figures and then its page.
 */
#include "documents/document_html.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>

#include "documents/sample_invoice.h"
#include "store/database.h"
#include "store/settings.h"

namespace qasirola::documents {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Builds a line of quantity one (1000 thousandths) whose unit price equals its total. The tax is
// given, not worked out, and is part of the total; the discount is only displayed, so the caller
// passes a total already reduced.
DocumentLine line(std::string name, std::int64_t total, std::int64_t taxRate = 0, std::int64_t tax = 0,
                  std::int64_t discountBp = 0) {
  DocumentLine l;
  l.name = std::move(name);
  l.qtyMilli = 1000;
  l.unitPrice = total;
  l.discountBp = discountBp;
  l.taxRate = taxRate;
  l.tax = tax;
  l.total = total;
  return l;
}

// Totals kept consistent with the lines: the page prints what it is given.
Document invoice(std::vector<DocumentLine> lines) {
  // The sums start from the default amounts of a new Document. The subtotal is what remains of the
  // total once the tax inside it is removed. The discount stays at its default, so a test that
  // wants a discount row sets it.
  Document d;
  d.type = "invoice";
  d.ref = "FAC-2026-0007";
  d.status = "issued";
  d.customerName = "Client";
  d.issueDate = "2026-03-31";
  d.dueDate = "2026-04-30";
  d.lines = std::move(lines);
  for (const auto& l : d.lines) {
    d.tax += l.tax;
    d.total += l.total;
  }
  d.subtotal = d.total - d.tax;
  return d;
}

// The wrapper expected around amounts, rates, dates and phone numbers, so that they keep their
// reading order on Arabic pages. It does not escape: callers pass text already in its escaped
// form.
std::string ltr(const std::string& text) { return "<span class=\"ltr\" dir=\"ltr\">" + text + "</span>"; }

class DocumentHtmlTest : public ::testing::Test {
 protected:
  void SetUp() override { db = store::Database::create(); }
  // Left at their defaults, the options let the document and the stored settings decide.
  std::string render(const Document& d, DocumentRenderOptions options = {}) {
    return renderDocumentHtml(*db, d, options);
  }
  // A literal such as "ar" converts to std::string, so render(d, "ar") picks this overload.
  std::string render(const Document& d, std::string lang) {
    DocumentRenderOptions options;
    options.lang = std::move(lang);
    return render(d, options);
  }
  std::unique_ptr<store::Database> db;
};

TEST_F(DocumentHtmlTest, DiscountAndVatColumnsAndTheBreakdownAppearOnlyWhenALineNeedsThem) {
  // Neither line has a discount or tax. The searches use whole tags, so the same word elsewhere,
  // such as a class name in a style rule, does not count.
  const auto plain = render(invoice({line("A", 10000), line("B", 5000)}));
  EXPECT_THAT(plain, Not(HasSubstr("<th class=\"num\">Remise</th>")));
  EXPECT_THAT(plain, Not(HasSubstr("<th class=\"num\">TVA</th>")));
  EXPECT_THAT(plain, Not(HasSubstr("<table class=\"vat-table\">")));
  // The total row for tax stays even at zero; only the column and the breakdown go.
  EXPECT_THAT(plain, HasSubstr("<tr><td>Total TVA</td><td class=\"num\">" + ltr("0,00 DH") + "</td></tr>"));
  EXPECT_THAT(plain, Not(HasSubstr("Remise totale")));

  // Line A's 1000 basis points print as 10%, while the document's discount of 1000 centimes prints
  // as 10,00 DH. Line B has none, so its cell shows a dash once the column exists.
  auto discounted = invoice({line("A", 9000, 0, 0, 1000), line("B", 5000)});
  discounted.discount = 1000;
  const auto withDiscount = render(discounted);
  EXPECT_THAT(withDiscount, HasSubstr("<th class=\"num\">Remise</th>"));
  EXPECT_THAT(withDiscount, HasSubstr("<td class=\"num\">" + ltr("10%") + "</td>"));
  EXPECT_THAT(withDiscount, HasSubstr("<td class=\"num\">—</td>"));
  EXPECT_THAT(withDiscount, HasSubstr("<td>Remise totale</td><td class=\"num\">" + ltr("- 10,00 DH") + "</td>"));
}

TEST_F(DocumentHtmlTest, VatBreakdownHasOneRowPerRateLowestFirst) {
  // Lines A and C share the 20% rate: bases 12000 - 2000 and 6000 - 1000 make 150,00, with 30,00
  // of tax. D leaves 1070 - 70 = 10,00 at 7%. The 20% line comes first here, so the sorted result
  // cannot be the order of entry.
  const auto html = render(invoice({line("A", 12000, 2000, 2000), line("B", 5000), line("C", 6000, 2000, 1000),
                                    line("D", 1070, 700, 70)}));
  EXPECT_THAT(html, HasSubstr("<th class=\"num\">TVA</th>"));
  EXPECT_THAT(html, HasSubstr("<th>Taux</th><th class=\"num\">Base HT</th><th class=\"num\">TVA</th>"));
  // The whole row is one string, so a rate next to another rate's amounts does not match.
  const auto row = [](const char* rate, const char* base, const char* tax) {
    return std::string("<tr><td>TVA ") + ltr(rate) + "</td><td class=\"num\">" + ltr(base) + "</td><td class=\"num\">" +
           ltr(tax) + "</td></tr>";
  };
  const auto zero = html.find(row("0%", "50,00 DH", "0,00 DH"));
  const auto seven = html.find(row("7%", "10,00 DH", "0,70 DH"));
  const auto twenty = html.find(row("20%", "150,00 DH", "30,00 DH"));
  // Checked first because npos is the largest position: a missing last row would pass the order
  // checks below.
  ASSERT_NE(zero, std::string::npos);
  ASSERT_NE(seven, std::string::npos);
  ASSERT_NE(twenty, std::string::npos);
  EXPECT_LT(zero, seven);
  EXPECT_LT(seven, twenty);
  // 20,00 + 10,00 + 0,70 of tax, in a grand total of 120,00 + 50,00 + 60,00 + 10,70 = 240,70.
  EXPECT_THAT(html, HasSubstr("<tr><td>Total TVA</td><td class=\"num\">" + ltr("30,70 DH") + "</td></tr>"));
  EXPECT_THAT(html, HasSubstr("<tr class=\"grand\"><td>Total TTC</td><td class=\"num\">" + ltr("240,70 DH") + "</td></tr>"));
}

TEST_F(DocumentHtmlTest, OnlyPaidAndCancelledDocumentsCarryAStampMark) {
  const struct {
    const char* status;
    const char* lang;
    const char* mark;  // empty: none
  } cases[] = {
      {"paid", "fr", "<div class=\"stamp-mark paid\">PAYÉE</div>"},
      {"paid", "ar", "<div class=\"stamp-mark paid\">مؤداة</div>"},
      {"cancelled", "fr", "<div class=\"stamp-mark cancelled\">ANNULÉE</div>"},
      {"cancelled", "ar", "<div class=\"stamp-mark cancelled\">ملغاة</div>"},
      {"issued", "fr", ""},
      {"draft", "ar", ""},
      {"invoiced", "fr", ""},
  };
  for (const auto& c : cases) {
    auto d = invoice({line("A", 100)});
    d.status = c.status;
    const auto html = render(d, c.lang);
    // True when the first character is not the terminator, so an empty mark takes the other
    // branch.
    if (*c.mark) {
      EXPECT_THAT(html, HasSubstr(c.mark)) << c.status << " " << c.lang;
    } else {
      // The opening div is part of the search because the style rules name stamp-mark on pages
      // without a stamp too, as the issued invoice below shows.
      EXPECT_THAT(html, Not(HasSubstr("<div class=\"stamp-mark"))) << c.status;
    }
  }
  const auto html = render(invoice({line("A", 100)}));
  EXPECT_THAT(html, HasSubstr(".stamp-mark.paid { color: #16a34a; }"));
  EXPECT_THAT(html, HasSubstr(".stamp-mark.cancelled { color: #dc2626; }"));
  EXPECT_THAT(html, HasSubstr("rotate(-14deg)"));
  EXPECT_THAT(html, HasSubstr("opacity: .22"));
}

TEST_F(DocumentHtmlTest, TitleDatesAndWordsFollowTheTypeAndLanguage) {
  // %1 and %2 stand for the issue and due dates, filled in below with their wrapped form. The last
  // label changes with the type: an invoice falls due, a quote stays valid until a date.
  const struct {
    const char* type;
    const char* lang;
    const char* title;
    const char* dates;
    const char* words;
  } cases[] = {
      {"invoice", "fr", "FACTURE", "Date : " "%1" " · Échéance : " "%2",
       "Arrêtée la présente facture à la somme de : <b>cent vingt-trois dirhams et quarante-cinq centimes</b>."},
      {"quote", "fr", "DEVIS", "Date : %1 · Valable jusqu'au : %2",
       "Arrêté le présent devis à la somme de : <b>cent vingt-trois dirhams et quarante-cinq centimes</b>."},
      {"invoice", "ar", "فاتورة", "التاريخ : %1 · تاريخ الاستحقاق : %2",
       "حُددت هذه الفاتورة في مبلغ : <b>مائة وثلاثة وعشرون درهم وخمسة وأربعون سنتيم</b>."},
      {"quote", "ar", "عرض أثمنة", "التاريخ : %1 · صالح إلى غاية : %2",
       "حُدد هذا العرض في مبلغ : <b>مائة وثلاثة وعشرون درهم وخمسة وأربعون سنتيم</b>."},
  };
  for (const auto& c : cases) {
    // 12345 centimes are the 123 dirhams and 45 centimes of the expected sentences.
    auto d = invoice({line("A", 12345)});
    d.type = c.type;
    const auto html = render(d, c.lang);
    std::string dates = c.dates;
    // Replaces the two characters of the placeholder. A row without it would make find return npos
    // and replace throw, so each row needs both.
    dates.replace(dates.find("%1"), 2, ltr("31/03/2026"));
    dates.replace(dates.find("%2"), 2, ltr("30/04/2026"));
    EXPECT_THAT(html, HasSubstr("<h1 class=\"doc-title\">" + std::string(c.title) + "</h1>")) << c.type << c.lang;
    EXPECT_THAT(html, HasSubstr("<div class=\"doc-dates\">" + dates + "</div>")) << c.type << c.lang;
    EXPECT_THAT(html, HasSubstr(c.words)) << c.type << c.lang;
  }
  auto undated = invoice({line("A", 100)});
  // Without a due date, its label and the separator before it disappear as well.
  undated.dueDate = "";
  EXPECT_THAT(render(undated), HasSubstr("<div class=\"doc-dates\">Date : " + ltr("31/03/2026") + "</div>"));
}

TEST_F(DocumentHtmlTest, ArabicPagesRunRightToLeft) {
  // The language sets the direction, the fonts and the column titles together, so each page is
  // checked on several of them.
  const auto arabic = render(invoice({line("A", 100)}), "ar");
  EXPECT_THAT(arabic, HasSubstr("<html lang=\"ar\" dir=\"rtl\">"));
  EXPECT_THAT(arabic, HasSubstr("font-family: \"Cairo\", \"Segoe UI\", Tahoma, sans-serif"));
  EXPECT_THAT(arabic, HasSubstr("<th class=\"designation\">البيان</th>"));
  const auto french = render(invoice({line("A", 100)}), "fr");
  EXPECT_THAT(french, HasSubstr("<html lang=\"fr\" dir=\"ltr\">"));
  EXPECT_THAT(french, HasSubstr("font-family: \"Segoe UI\", \"Helvetica Neue\", Arial, sans-serif"));
}

// The option first, then the document's own template, then the shop's setting (unsaved values
// included), then "modern"; an unknown id counts as none.
TEST_F(DocumentHtmlTest, LanguageAndTemplateChoice) {
  // In the third row the option "fancy" is unknown and the document has no template, so the
  // setting decides. In the fourth the document's "bold" is skipped in the same way, and in the
  // last nothing valid is left.
  const struct {
    const char* option;
    const char* own;
    const char* setting;
    const char* chosen;
  } templates[] = {
      {"classic", "elegant", "modern", "classic"},
      {"", "elegant", "classic", "elegant"},
      {"fancy", "", "classic", "classic"},
      {"", "bold", "elegant", "elegant"},
      {"", "", "nothing", "modern"},
  };
  for (const auto& c : templates) {
    auto d = invoice({line("A", 100)});
    d.templateId = c.own;
    DocumentRenderOptions options;
    options.templateId = c.option;
    // These values stand in for the stored settings during this rendering only; nothing is saved.
    options.settings = {{"doc_template", c.setting}};
    EXPECT_THAT(render(d, options), HasSubstr(std::string("<body class=\"t-") + c.chosen + "\">")) << c.option << c.own;
  }

  store::setSettings(*db, {{"doc_language", "ar"}});
  const auto d = invoice({line("A", 100)});
  EXPECT_THAT(render(d), HasSubstr("lang=\"ar\""));
  EXPECT_THAT(render(d, "fr"), HasSubstr("lang=\"fr\""));
  // An unknown language gives French even though the stored setting is Arabic, whereas an unknown
  // template falls through to the next choice.
  EXPECT_THAT(render(d, "en"), HasSubstr("lang=\"fr\""));
  DocumentRenderOptions unsaved;
  // The unsaved French wins over the stored Arabic.
  unsaved.settings = {{"doc_language", "fr"}};
  EXPECT_THAT(render(d, unsaved), HasSubstr("lang=\"fr\""));

  // The elegant template is serif on French pages.
  DocumentRenderOptions elegant;
  elegant.templateId = "elegant";
  elegant.lang = "fr";
  EXPECT_THAT(render(d, elegant), HasSubstr("font-family: Georgia, \"Times New Roman\", serif"));
}

TEST_F(DocumentHtmlTest, LogoOrInitialsAndBrandColour) {
  // Initials are the first two characters in upper case, counted as characters and not bytes: "é"
  // takes two bytes in UTF-8 and "élan" still gives "ÉL". A blank name gives "QL". A colour needs
  // "#" and six hexadecimal digits, its letter case is kept, and anything else yields #2563eb. A
  // logo is shown only as an accepted image data URL, with quotes escaped.
  const struct {
    const char* name;
    const char* logo;
    const char* colour;
    const char* mark;  // what stands at the head of the company block
    const char* brand;
  } cases[] = {
      {"", "", "red", "<div class=\"logo initials\">QL</div>", "#2563eb"},
      {"   ", "", "#12345", "<div class=\"logo initials\">QL</div>", "#2563eb"},
      {"atlas", "data:image/gif;base64,R0lGOD", "#AA00cc", "<div class=\"logo initials\">AT</div>", "#AA00cc"},
      {"élan", "javascript:alert(1)", "#0e7490;x", "<div class=\"logo initials\">ÉL</div>", "#2563eb"},
      {"محل الأمانة", "", "#0e7490", "<div class=\"logo initials\">مح</div>", "#0e7490"},
      {"a", "data:image/png;base64,iVBO\"x", "", "<img class=\"logo\" src=\"data:image/png;base64,iVBO&quot;x\" alt=\"\">",
       "#2563eb"},
      {"Atlas", "data:image/webp;base64,UklG", "", "<img class=\"logo\" src=\"data:image/webp;base64,UklG\" alt=\"\">",
       "#2563eb"},
  };
  for (const auto& c : cases) {
    DocumentRenderOptions options;
    options.settings = {{"store_name", c.name}, {"store_logo", c.logo}, {"doc_color", c.colour}};
    const auto html = render(invoice({line("A", 100)}), options);
    // The mark must follow the opening of the company block directly, so a logo and initials
    // cannot both stand there.
    EXPECT_THAT(html, HasSubstr(std::string("<div class=\"company\">") + c.mark)) << c.name;
    EXPECT_THAT(html, HasSubstr(std::string(".lines th { background: ") + c.brand + ";")) << c.colour;
    // A refused logo must not appear anywhere in the page, not only be absent from the image tag.
    EXPECT_THAT(html, Not(HasSubstr("gif;base64")));
    EXPECT_THAT(html, Not(HasSubstr("javascript:")));
  }
}

TEST_F(DocumentHtmlTest, TextsFromDataPrintLiterally) {
  // Markup characters are put in the shop's settings here and in the document's fields below, as
  // both reach the page.
  store::setSettings(*db, {{"store_name", "Chez <Ali> & fils"}, {"store_bank", "B&Co"}, {"store_rib", "<rib>"},
                           {"doc_footer", "a<b\nc&d"}});
  auto d = invoice({line("<b>Vis</b> & écrou", 100)});
  d.ref = "FAC-<1>";
  d.customerName = "Société <Atlas> & Co";
  d.customerAddress = "Rue 1 <bis>";
  d.customerPhone = "06 <12>";
  d.customerIce = "00&1";
  // "\r\n" counts as one line break, so a single <br> is expected between the two lines.
  d.notes = "Ligne 1 <x>\r\nLigne 2 & fin";
  d.terms = "T1\nT2";
  d.lines[0].description = "<i>desc</i>";
  d.lines[0].unit = "<u>";
  const auto html = render(d);
  // The title holds plain text, so its values are escaped but have no <bdi> around them. In the
  // body <bdi> isolates each text, so its direction does not disturb its neighbours.
  EXPECT_THAT(html, HasSubstr("<title>FAC-&lt;1&gt; — Chez &lt;Ali&gt; &amp; fils</title>"));
  EXPECT_THAT(html, HasSubstr("<div class=\"name\"><bdi>Société &lt;Atlas&gt; &amp; Co</bdi></div>"));
  EXPECT_THAT(html, HasSubstr("<bdi>Rue 1 &lt;bis&gt;</bdi>"));
  EXPECT_THAT(html, HasSubstr("Tél : " + ltr("06 &lt;12&gt;")));
  EXPECT_THAT(html, HasSubstr("ICE : " + ltr("00&amp;1")));
  EXPECT_THAT(html, HasSubstr("<bdi>&lt;b&gt;Vis&lt;/b&gt; &amp; écrou</bdi>"));
  EXPECT_THAT(html, HasSubstr("<bdi>&lt;i&gt;desc&lt;/i&gt;</bdi>"));
  EXPECT_THAT(html, HasSubstr("<small class=\"unit\"><bdi>&lt;u&gt;</bdi></small>"));
  EXPECT_THAT(html, HasSubstr("<div class=\"block-label\">Notes</div><bdi>Ligne 1 &lt;x&gt;</bdi><br><bdi>Ligne 2 &amp; fin</bdi>"));
  EXPECT_THAT(html, HasSubstr("<div class=\"block-label\">Conditions</div><bdi>T1</bdi><br><bdi>T2</bdi>"));
  EXPECT_THAT(html, HasSubstr("Banque : <bdi>B&amp;Co</bdi> · RIB : " + ltr("&lt;rib&gt;")));
  EXPECT_THAT(html, HasSubstr("<div class=\"footer-text\"><bdi>a&lt;b</bdi><br><bdi>c&amp;d</bdi></div>"));
  // Fragments of the raw values, none of which may survive. "& fils" does not match the escaped
  // "&amp; fils", so finding it would mean a bare ampersand.
  for (const char* raw : {"<Ali>", "<Atlas>", "<b>Vis", "<i>desc", "<u>", "<x>", "<rib>", "<bis>", "a<b", "& fils", "& Co"}) {
    EXPECT_THAT(html, Not(HasSubstr(raw))) << raw;
  }
}

TEST_F(DocumentHtmlTest, HeaderAndFooterCarryTheShopsIdentity) {
  // Address and city share a line, joined by a comma; phone and website share another, joined by a
  // dot. The legal line joins only the values set here, so no separators are left for the absent
  // ones.
  store::setSettings(*db, {{"store_name", "Atlas"}, {"store_legal_name", "Atlas SARL"}, {"store_activity", "Quincaillerie"},
                           {"store_address", "12 rue X"}, {"store_city", "Agadir"}, {"store_phone", "0528"},
                           {"store_website", "atlas.ma"}, {"store_ice", "0011"}, {"store_cnss", "77"},
                           {"store_rib", "1813"}});
  const auto html = render(invoice({line("A", 100)}));
  EXPECT_THAT(html, HasSubstr("<div class=\"company-line\"><bdi>Quincaillerie</bdi></div>"
                              "<div class=\"company-line\"><bdi>12 rue X, Agadir</bdi></div>"
                              "<div class=\"company-line\">Tél : " + ltr("0528") + " · <bdi>atlas.ma</bdi></div>"));
  EXPECT_THAT(html, HasSubstr("<footer><div class=\"legal\">Atlas SARL · ICE : 0011 · CNSS : 77</div>"
                              "<div class=\"bank\">RIB : " + ltr("1813") + "</div></footer>"));
  // A bank without a RIB prints no bank line; nothing set prints an empty footer.
  DocumentRenderOptions bare;
  // An empty unsaved value hides the stored one instead of falling back to it, which is how the
  // identity saved above is blanked.
  bare.settings = {{"store_legal_name", ""}, {"store_ice", ""}, {"store_cnss", ""}, {"store_rib", ""}, {"store_bank", "BP"},
                   {"store_activity", ""}, {"store_address", ""}, {"store_city", ""}, {"store_phone", ""},
                   {"store_website", ""}};
  const auto plain = render(invoice({line("A", 100)}), bare);
  EXPECT_THAT(plain, HasSubstr("<footer></footer>"));
  // The closing tags right after the shop's name prove that no empty company lines were printed.
  EXPECT_THAT(plain, HasSubstr("<div class=\"store-name\"><bdi>Atlas</bdi></div></div></div>"));
}

TEST_F(DocumentHtmlTest, PageSetUpAndPartsInOrder) {
  auto d = invoice({line("A", 100)});
  // Only a paid or cancelled document has a stamp, and the order check below starts with it.
  d.status = "paid";
  d.notes = "n";
  const auto html = render(d);
  EXPECT_THAT(html, HasSubstr("@page { size: A4; margin: 12mm 12mm 14mm 12mm; }"));
  EXPECT_THAT(html, HasSubstr("max-width: 186mm"));
  EXPECT_THAT(html, HasSubstr("print-color-adjust: exact"));
  EXPECT_THAT(html, HasSubstr("font-size: 12.5px; color: #0f172a;"));
  EXPECT_THAT(html, HasSubstr(".lines .designation { width: 46%; }"));
  EXPECT_THAT(html, HasSubstr(".client { width: 55%;"));
  EXPECT_THAT(html, HasSubstr(".signature { min-height: 90px;"));
  // Each part must start after the one before it. The searches are for opening tags, so class
  // names in the style rules do not match.
  std::size_t previous = 0;
  for (const char* part : {"<div class=\"stamp-mark", "<header class=\"doc-header\">", "<section class=\"client\">",
                           "<table class=\"lines\">", "<div class=\"totals\">", "<p class=\"words\">",
                           "<div class=\"bottom\">", "<div class=\"signature\">Cachet et signature</div>", "<footer>"}) {
    const auto at = html.find(part);
    ASSERT_NE(at, std::string::npos) << part;
    EXPECT_GT(at, previous) << part;
    previous = at;
  }
}

TEST(SampleInvoice, IsTheFixedInvoiceWithTheWorkingCopysChoices) {
  // The date supplies the year of the reference, and it serves as both issue and due date.
  const auto sample = sampleInvoice("2027-01-05", "Net 30");
  EXPECT_EQ(sample.ref, "FAC-2027-0001");
  EXPECT_EQ(sample.year, 2027);
  EXPECT_EQ(sample.status, "issued");
  EXPECT_EQ(sample.issueDate, "2027-01-05");
  EXPECT_EQ(sample.dueDate, "2027-01-05");
  // Adds the lines up again, so a changed sample line whose totals were not updated is caught.
  std::int64_t total = 0, tax = 0;
  for (const auto& l : sample.lines) {
    total += l.total;
    tax += l.tax;
    // The division is on integers and drops fractions, so this holds for whole quantities without
    // a discount: 2000 / 1000 × price. A sample line with quantity 1,5 would fail here.
    EXPECT_EQ(l.qtyMilli / 1000 * l.unitPrice, l.total) << l.name;
  }
  EXPECT_EQ(total, sample.total);
  EXPECT_EQ(tax, sample.tax);
  EXPECT_EQ(sample.subtotal, sample.total - sample.tax);

  auto db = store::Database::create();
  // Each stored value differs from the unsaved one passed next, so the page shows which of the two
  // was used.
  store::setSettings(*db, {{"store_name", "Stored"}, {"doc_template", "classic"}, {"doc_language", "fr"}});
  const auto html = renderSampleInvoice(
      *db, {{"store_name", "Atlas <Unsaved>"}, {"doc_template", "elegant"}, {"doc_language", "ar"}, {"doc_terms", "Net & 30"}},
      "2027-01-05");
  EXPECT_THAT(html, HasSubstr("<html lang=\"ar\" dir=\"rtl\">"));
  EXPECT_THAT(html, HasSubstr("<body class=\"t-elegant\">"));
  EXPECT_THAT(html, HasSubstr("<title>FAC-2027-0001 — Atlas &lt;Unsaved&gt;</title>"));
  EXPECT_THAT(html, HasSubstr("<bdi>Net &amp; 30</bdi>"));
  // The sample totals 2400 dirhams, worded here in Arabic and below in French.
  EXPECT_THAT(html, HasSubstr("<b>ألفان وأربعمائة درهم</b>"));
  EXPECT_THAT(html, HasSubstr("<bdi>Société Atlas SARL</bdi>"));
  // The sample is issued, not paid. The space in the search matters: the style rule is written
  // .stamp-mark.paid and does not match.
  EXPECT_THAT(html, Not(HasSubstr("stamp-mark paid")));

  // Without a working copy the stored settings decide, the stored terms included.
  const auto stored = renderSampleInvoice(*db, {}, "2027-01-05");
  EXPECT_THAT(stored, HasSubstr("<body class=\"t-classic\">"));
  // This test stores no terms, so these are the ones a new database starts with.
  EXPECT_THAT(stored, HasSubstr("<bdi>Paiement à réception de la facture.</bdi>"));
  EXPECT_THAT(stored, HasSubstr("deux mille quatre cents dirhams"));
}

}  // namespace
}  // namespace qasirola::documents
