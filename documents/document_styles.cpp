/*
 * Builds the style sheet of a printed document as one text. The shared rules come first, then
 * those of one template, and for the elegant template in Arabic a short correction after that. The
 * order matters, since between selectors of equal weight the later rule wins, and the templates
 * override many shared rules in just this way. The {font} and {brand} marks are filled in at the
 * end, over the joined text, so every part may use them.
 */
#include "documents/document_styles.h"

namespace qasirola::documents {

namespace {

// Sizes and places shared by the three templates. Logical properties (inline-start/end) put each
// block on its side in both directions.
constexpr std::string_view BASE = R"(
@page { size: A4; margin: 12mm 12mm 14mm 12mm; }
* { box-sizing: border-box; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
html, body { margin: 0; padding: 0; }
body { font-size: 12.5px; color: #0f172a; font-family: {font}; line-height: 1.45; }
.page { position: relative; max-width: 186mm; margin: 0 auto; }
@media screen {
  body { background: #e5e7eb; padding: 16px 0; }
  .page { width: 210mm; max-width: 210mm; padding: 12mm; background: #fff;
    box-shadow: 0 4px 18px rgba(15, 23, 42, .18); }
  .page .stamp-mark { top: 48mm; }
}
.ltr { direction: ltr; unicode-bidi: isolate; }
.stamp-mark { position: absolute; top: 36mm; inset-inline-end: 8mm; z-index: 5; transform: rotate(-14deg);
  opacity: .22; font-size: 46px; font-weight: 900; padding: 6px 22px; border: 6px solid currentColor;
  border-radius: 10px; letter-spacing: 2px; pointer-events: none; }
.stamp-mark.paid { color: #16a34a; }
.stamp-mark.cancelled { color: #dc2626; }
.doc-header { display: flex; justify-content: space-between; align-items: flex-start; gap: 16px;
  padding-bottom: 12px; margin-bottom: 14px; }
.company { display: flex; gap: 12px; align-items: flex-start; min-width: 0; }
.logo { width: 72px; height: 72px; object-fit: contain; flex: none; }
.initials { display: flex; align-items: center; justify-content: center; background: {brand}; color: #fff;
  font-size: 26px; font-weight: 800; border-radius: 10px; }
.store-name { font-weight: 700; font-size: 17px; }
.company-line { color: #475569; font-size: 11.5px; }
.title-block { text-align: end; flex: none; }
.doc-title { margin: 0 0 6px; color: {brand}; font-size: 30px; font-weight: 800; line-height: 1.1; }
.client { width: 55%; margin-inline-start: auto; margin-bottom: 14px; padding: 10px 12px; }
.client .label { font-size: 10.5px; font-variant: small-caps; text-transform: uppercase; letter-spacing: 1px;
  color: #64748b; }
.client .name { font-weight: 700; font-size: 14px; }
table { width: 100%; border-collapse: separate; border-spacing: 0; }
th, td { padding: 6px 8px; text-align: start; vertical-align: top; }
.lines { margin-bottom: 12px; }
.lines th { font-weight: 700; font-size: 11.5px; }
.lines .designation { width: 46%; }
.lines .num, .sums td.num, .vat-table .num { text-align: end; white-space: nowrap; }
.lines .line-name { font-weight: 700; }
.lines .line-desc { color: #64748b; font-size: 11px; }
.lines .unit { font-size: 10.5px; color: #64748b; }
.lines td.total { font-weight: 700; }
.totals { display: flex; justify-content: space-between; align-items: flex-start; gap: 16px; margin-bottom: 12px; }
.vat-table { width: 48%; font-size: 11.5px; }
.vat-table th { color: #64748b; font-weight: 600; border-bottom: 1px solid #cbd5e1; }
.sums { width: 46%; margin-inline-start: auto; }
.sums td { padding: 4px 8px; }
.sums tr.grand td { font-weight: 800; font-size: 14px; padding: 8px; }
.words { padding: 10px 12px; margin: 0 0 14px; }
.bottom { display: flex; gap: 16px; align-items: stretch; margin-bottom: 14px; }
.bottom > div { flex: 1; min-width: 0; }
.block-label { font-weight: 700; margin-bottom: 2px; }
.notes, .terms { margin-bottom: 8px; color: #334155; }
.signature { min-height: 90px; padding: 8px 10px; color: #64748b; font-size: 11.5px; border: 1.5px dashed #94a3b8; }
footer { border-top: 1px solid #cbd5e1; padding-top: 8px; text-align: center; color: #64748b; font-size: 10.5px; }
footer div { margin-top: 2px; }
)";

// The header is a band running from the brand colour to near black, so its title and company lines
// turn white through selectors with two classes, which outweigh the single-class colours of the
// shared rules. The initials are filled with the brand colour too, and a pale border sets them
// apart from the band. Rounded cells rely on the shared border-collapse: separate, since
// border-radius has no effect on the cells of a collapsed table.
constexpr std::string_view MODERN = R"(
.doc-header { background: linear-gradient(135deg, {brand} 0%, #0f172a 100%); color: #fff; border-radius: 14px;
  padding: 16px 18px; }
.doc-header .company-line { color: rgba(255, 255, 255, .85); }
.doc-header .doc-title { color: #fff; font-size: 32px; font-weight: 900; }
.initials { border: 2px solid rgba(255, 255, 255, .7); }
img.logo { background: #fff; border-radius: 10px; }
.client { background: #f1f5f9; border-inline-start: 4px solid {brand}; border-radius: 8px; }
.lines th { background: {brand}; color: #fff; }
.lines th:first-child { border-start-start-radius: 8px; }
.lines th:last-child { border-start-end-radius: 8px; }
.lines tbody tr:nth-child(even) td { background: #f1f5f9; }
.sums tr.grand td { background: {brand}; color: #fff; }
.sums tr.grand td:first-child { border-start-start-radius: 8px; border-end-start-radius: 8px; }
.sums tr.grand td:last-child { border-start-end-radius: 8px; border-end-end-radius: 8px; }
.words { background: #f1f5f9; border-radius: 8px; }
.signature { border-radius: 10px; }
)";

// Cells keep their own borders in a separate table, so two neighbours would draw a double line. A
// cell after another therefore drops its start border, and body cells their top one, which leaves
// one line between them. No brand mark is used here: the title gets a fixed colour, so the brand
// shows only behind the initials.
constexpr std::string_view CLASSIC = R"(
.doc-header { border-bottom: 3px double #0f172a; }
.doc-title { color: #0f172a; border: 2px solid #0f172a; display: inline-block; padding: 4px 14px; font-size: 26px; }
.client { border: 1px solid #0f172a; }
.lines th { background: #f1f5f9; }
.lines th, .lines td { border: 1px solid #cbd5e1; }
.lines th + th, .lines td + td { border-inline-start: 0; }
.lines tbody td { border-top: 0; }
.sums td { border: 1px solid #cbd5e1; }
.sums tr + tr td { border-top: 0; }
.sums td + td { border-inline-start: 0; }
.sums tr.grand td { background: #0f172a; color: #fff; border-color: #0f172a; }
.words { background: #fff; border: 1px solid #cbd5e1; }
.signature { border: 1.5px solid #475569; border-radius: 0; }
)";

// Uses the brand colour for text and rules instead of filling the table head and the grand total.
// The title takes that colour from the shared rules, so only its weight, size and spacing are set.
// The client block loses its side padding, which lines its text up with its bottom rule.
constexpr std::string_view ELEGANT = R"(
.doc-header { border-bottom: 1px solid {brand}; }
.doc-title { font-weight: 300; font-size: 30px; letter-spacing: 8px; }
.client { border-bottom: 1px solid #cbd5e1; padding-inline: 0; }
.lines th { color: {brand}; border-bottom: 2px solid {brand}; }
.lines tbody td { border-bottom: 1px solid #e2e8f0; }
.sums tr.grand td { color: {brand}; border-top: 2px solid {brand}; border-bottom: 2px solid {brand}; }
.words { border-inline-start: 3px solid {brand}; }
.signature { border-radius: 10px; }
)";

// Letter spacing would pull joined Arabic letters apart.
constexpr std::string_view ELEGANT_ARABIC = R"(
.doc-title { letter-spacing: 0; font-weight: 400; }
)";

// Each font list is tried from left to right and ends in a generic family, so text still prints
// where none of the named fonts is installed.
constexpr std::string_view FRENCH_FONT = R"("Segoe UI", "Helvetica Neue", Arial, sans-serif)";
constexpr std::string_view ARABIC_FONT = R"("Cairo", "Segoe UI", Tahoma, sans-serif)";
constexpr std::string_view SERIF_FONT = R"(Georgia, "Times New Roman", serif)";

// The search goes on after the inserted value, so a value that contains the placeholder is not
// expanded again and the loop ends. The placeholder must not be empty, as an empty one would be
// found at each place.
void replaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

}  // namespace

std::string documentStyles(std::string_view templateId, std::string_view lang, std::string_view brandColour) {
  const bool arabic = lang == "ar";
  std::string css(BASE);
  if (templateId == "classic") {
    css += CLASSIC;
  } else if (templateId == "elegant") {
    css += ELEGANT;
    if (arabic) css += ELEGANT_ARABIC;
  } else {
    // Also taken for an empty or unknown templateId, so the style sheet always has one full
    // template.
    css += MODERN;
  }
  // Arabic is tested first, so elegant in Arabic gets ARABIC_FONT; elegant in French gets
  // SERIF_FONT, and the other templates in French get FRENCH_FONT.
  replaceAll(css, "{font}", arabic ? ARABIC_FONT : templateId == "elegant" ? SERIF_FONT : FRENCH_FONT);
  replaceAll(css, "{brand}", brandColour);
  return css;
}

}  // namespace qasirola::documents
