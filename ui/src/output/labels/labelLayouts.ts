// Label stock: A4 sheets in the common die-cut layouts, and a roll for a thermal label printer.

export interface LabelLayout {
  id: string;
  title: string;
  /** The page, in millimetres. */
  pageWidth: number;
  pageHeight: number;
  columns: number;
  rows: number;
  labelWidth: number;
  labelHeight: number;
  /** Where the first label starts (sheets centre the grid on A4; a roll has no margin). */
  marginTop: number;
  marginLeft: number;
}

const A4_WIDTH = 210;
const A4_HEIGHT = 297;

function a4Sheet(id: string, columns: number, rows: number, labelWidth: number, labelHeight: number): LabelLayout {
  const labels = columns * rows;
  return {
    id,
    title: `ورقة A4 · ${labels} ملصقاً (${columns}×${rows}، ${labelWidth}×${labelHeight} مم)`,
    pageWidth: A4_WIDTH,
    pageHeight: A4_HEIGHT,
    columns,
    rows,
    labelWidth,
    labelHeight,
    marginTop: roundMm((A4_HEIGHT - rows * labelHeight) / 2),
    marginLeft: roundMm((A4_WIDTH - columns * labelWidth) / 2),
  };
}

function roundMm(value: number): number {
  return Math.max(0, Math.round(value * 100) / 100);
}

export const LABEL_LAYOUTS: readonly LabelLayout[] = [
  a4Sheet('a4-24', 3, 8, 70, 37),
  a4Sheet('a4-40', 4, 10, 52.5, 29.7),
  a4Sheet('a4-14', 2, 7, 99.1, 38.1),
  {
    id: 'roll-50x30',
    title: 'طابعة ملصقات حرارية · 50×30 مم',
    pageWidth: 50,
    pageHeight: 30,
    columns: 1,
    rows: 1,
    labelWidth: 50,
    labelHeight: 30,
    marginTop: 0,
    marginLeft: 0,
  },
];

export const DEFAULT_LAYOUT_ID = 'a4-24';

export function layoutById(id: string): LabelLayout {
  return LABEL_LAYOUTS.find((l) => l.id === id) ?? LABEL_LAYOUTS[0]!;
}

export function labelsPerPage(layout: LabelLayout): number {
  return layout.columns * layout.rows;
}

export function pageCount(layout: LabelLayout, labels: number): number {
  return labels <= 0 ? 0 : Math.ceil(labels / labelsPerPage(layout));
}

/** Labels of one item are never printed more than this many times in one go. */
export const LABEL_COUNT_MAX = 500;

/** A count the user typed or the stock suggests, as a whole number in 0..LABEL_COUNT_MAX. */
export function clampLabelCount(value: number): number {
  if (!Number.isFinite(value) || value <= 0) return 0;
  return Math.min(LABEL_COUNT_MAX, Math.floor(value));
}

/** One label for an untracked item, else one per unit in stock (none when out of stock). */
export function defaultLabelCount(qty: number | null): number {
  return qty === null ? 1 : clampLabelCount(qty);
}

/** Each item repeated by its count, then cut into pages. */
export function labelPages<T>(items: readonly { item: T; count: number }[], layout: LabelLayout): T[][] {
  const perPage = labelsPerPage(layout);
  const pages: T[][] = [];
  let page: T[] = [];
  for (const { item, count } of items) {
    for (let i = 0; i < clampLabelCount(count); i++) {
      page.push(item);
      if (page.length === perPage) {
        pages.push(page);
        page = [];
      }
    }
  }
  if (page.length > 0) pages.push(page);
  return pages;
}
