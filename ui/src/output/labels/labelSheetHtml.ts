import type { LabelItem } from '../../bridge/commands';
import { escapeHtml, formatMoney } from '../../format';
import type { LabelLayout } from './labelLayouts';

/** A label ready to print: the core's item and its drawn barcode (null when it cannot be drawn). */
export interface DrawnLabel {
  item: LabelItem;
  svg: string | null;
}

function labelHtml({ item, svg }: DrawnLabel): string {
  return (
    '<div class="label">' +
    `<div class="name" dir="rtl">${escapeHtml(item.name)}</div>` +
    `<div class="price" dir="ltr">${escapeHtml(formatMoney(item.price))}</div>` +
    `<div class="bars">${svg ?? `<span class="code" dir="ltr">${escapeHtml(item.barcode)}</span>`}</div>` +
    '</div>'
  );
}

/** The page grid: one rule set per layout, in millimetres so the printer's page matches the stock. */
export function labelSheetCss(layout: LabelLayout): string {
  const small = layout.labelHeight < 32;
  return `
@page { size: ${layout.pageWidth}mm ${layout.pageHeight}mm; margin: 0; }
* { box-sizing: border-box; }
html, body { margin: 0; padding: 0; }
body { font-family: 'Cairo', 'Noto Sans Arabic', 'DejaVu Sans', sans-serif; color: #000; }
.sheet {
  width: ${layout.pageWidth}mm; height: ${layout.pageHeight}mm; overflow: hidden;
  padding: ${layout.marginTop}mm ${layout.marginLeft}mm 0;
  display: grid; direction: rtl;
  grid-template-columns: repeat(${layout.columns}, ${layout.labelWidth}mm);
  grid-auto-rows: ${layout.labelHeight}mm;
  break-after: page; page-break-after: always;
}
.sheet:last-child { break-after: auto; page-break-after: auto; }
.label {
  display: flex; flex-direction: column; align-items: center; justify-content: center;
  padding: 1.5mm 2.5mm; overflow: hidden; text-align: center;
}
.name {
  width: 100%; font-size: ${small ? 8 : 9.5}pt; font-weight: 700; line-height: 1.2;
  white-space: nowrap; overflow: hidden; text-overflow: ellipsis;
}
.price { font-size: ${small ? 9 : 11}pt; font-weight: 700; line-height: 1.3; }
.bars { flex: 1; width: 100%; min-height: 0; display: flex; align-items: center; justify-content: center; }
.bars svg { width: 100%; height: 100%; max-height: ${small ? 14 : 18}mm; }
.code { font-family: monospace; font-size: 10pt; }
`;
}

/** The labels cut into pages, as a sheet element per page (for the preview and for printing). */
export function labelSheetsBody(pages: readonly DrawnLabel[][]): string {
  return pages.map((page) => `<div class="sheet">${page.map(labelHtml).join('')}</div>`).join('');
}

export function labelSheetHtml(pages: readonly DrawnLabel[][], layout: LabelLayout): string {
  return (
    '<!doctype html><html lang="ar" dir="rtl"><head><meta charset="utf-8"><title>ملصقات</title>' +
    `<style>${labelSheetCss(layout)}</style></head><body>${labelSheetsBody(pages)}</body></html>`
  );
}
