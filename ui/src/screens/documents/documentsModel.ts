// What the documents screen shows and sends, apart from drawing: labels, the actions each status
// offers, and the editor's rows turned into the lines the core reads (the core computes every amount).

import type {
  DocumentLineInput,
  DocumentLineRow,
  DocumentLineTotals,
  DocumentStatus,
  DocumentType,
} from '../../bridge/documentTypes';
import type { ProductListRow } from '../../bridge/commands';
import { amountInputText, parseAmount, parseRate } from '../../format';

export const STATUS_LABELS: Readonly<Record<DocumentStatus, string>> = {
  draft: 'مسودة',
  sent: 'مُرسل',
  accepted: 'مقبول',
  rejected: 'مرفوض',
  invoiced: 'تحوّل لفاتورة',
  issued: 'صادرة',
  paid: 'مؤداة',
  cancelled: 'ملغاة',
};

export type BadgeTone = 'grey' | 'amber' | 'green' | 'red';

export const STATUS_TONES: Readonly<Record<DocumentStatus, BadgeTone>> = {
  draft: 'grey',
  sent: 'amber',
  accepted: 'green',
  rejected: 'red',
  invoiced: 'green',
  issued: 'amber',
  paid: 'green',
  cancelled: 'red',
};

/** The statuses a document of each type can be in, for the filter. */
export const TYPE_STATUSES: Readonly<Record<DocumentType, readonly DocumentStatus[]>> = {
  invoice: ['draft', 'issued', 'paid', 'cancelled'],
  quote: ['draft', 'sent', 'accepted', 'rejected', 'invoiced', 'cancelled'],
};

export const DOCUMENT_TABS: readonly { id: DocumentType; label: string }[] = [
  { id: 'invoice', label: 'الفواتير' },
  { id: 'quote', label: 'عروض الأثمنة (Devis)' },
];

export const NEW_BUTTON: Readonly<Record<DocumentType, string>> = { invoice: 'فاتورة جديدة', quote: 'عرض جديد' };
export const EDITOR_TITLE_NEW: Readonly<Record<DocumentType, string>> = { invoice: 'فاتورة جديدة', quote: 'عرض أثمنة جديد' };
export const EDITOR_TITLE_EDIT = 'تعديل الوثيقة';

export function emptyListText(type: DocumentType): string {
  return `لا توجد وثائق بعد. أنشئ أول ${type === 'invoice' ? 'فاتورة' : 'عرض أثمنة'}.`;
}

export function yearCountLabel(type: DocumentType, year: number): string {
  return `${type === 'invoice' ? 'فواتير' : 'عروض'} ${year}`;
}

// ---- the viewer's actions ----

export type DocumentAction =
  | 'edit'
  | 'markSent'
  | 'convert'
  | 'accept'
  | 'reject'
  | 'issue'
  | 'pay'
  | 'duplicate'
  | 'duplicateAsQuote'
  | 'cancel';

export const ACTION_LABELS: Readonly<Record<DocumentAction, string>> = {
  edit: 'تعديل',
  markSent: 'تم الإرسال',
  convert: 'تحويل إلى فاتورة',
  accept: 'مقبول',
  reject: 'مرفوض',
  issue: 'إصدار الفاتورة',
  pay: 'تسجيل الأداء',
  duplicate: 'نسخ',
  duplicateAsQuote: 'نسخ كعرض',
  cancel: 'إلغاء',
};

const FINAL_FOR_CANCEL: readonly DocumentStatus[] = ['cancelled', 'invoiced', 'paid'];

/** The viewer's buttons for a document, in the order shown. */
export function documentActions(type: DocumentType, status: DocumentStatus): DocumentAction[] {
  const actions: DocumentAction[] = [];
  const is = (...statuses: DocumentStatus[]) => statuses.includes(status);
  if (type === 'quote') {
    if (is('draft', 'sent')) actions.push('edit');
    if (is('draft')) actions.push('markSent');
    if (is('draft', 'sent', 'accepted')) actions.push('convert');
    if (is('draft', 'sent')) actions.push('accept', 'reject');
    actions.push('duplicate');
  } else {
    if (is('draft')) actions.push('edit', 'issue');
    if (is('issued')) actions.push('pay');
    actions.push('duplicate', 'duplicateAsQuote');
  }
  if (!FINAL_FOR_CANCEL.includes(status)) actions.push('cancel');
  return actions;
}

export const CANCEL_QUESTION = 'إلغاء هذه الوثيقة؟ يبقى رقمها محفوظاً.';

export const PAYMENT_CHOICES: readonly { method: 'cash' | 'card' | 'transfer'; label: string }[] = [
  { method: 'cash', label: 'نقداً' },
  { method: 'card', label: 'بطاقة' },
  { method: 'transfer', label: 'تحويل / شيك' },
];

export function paymentText(sessionOpen: boolean): string {
  return `الأداء نقداً يُسجَّل في دفتر الصندوق تلقائياً${sessionOpen ? '' : ' (افتح الصندوق أولاً)'}.`;
}

export function paymentToast(method: 'cash' | 'card' | 'transfer'): string {
  return method === 'cash' ? 'تم الأداء وتسجيله في دفتر الصندوق' : 'تم تسجيل الأداء';
}

// ---- the editor's rows ----

export const VAT_CHOICES: readonly number[] = [0, 7, 10, 14, 20];

/** One row of the editor, as typed. */
export interface EditorRow {
  key: number;
  productId: string;
  name: string;
  description: string;
  unit: string;
  qty: string;
  price: string;
  /** Percent text ("5,5"). */
  discount: string;
  /** Percent text. */
  vat: string;
}

let nextKey = 1;
const newKey = () => nextKey++;

/** A blank line: quantity 1 and the shop's default VAT as a whole percent. */
export function blankRow(defaultTaxBp: number): EditorRow {
  return {
    key: newKey(),
    productId: '',
    name: '',
    description: '',
    unit: '',
    qty: '1',
    price: '',
    discount: '',
    vat: String(Math.floor(defaultTaxBp / 100 + 0.5)),
  };
}

/** The setting `default_tax_rate` (basis points), 0 when unreadable. */
export function defaultTaxBp(setting: string | null | undefined): number {
  const value = Number((setting ?? '').trim());
  return Number.isInteger(value) && value > 0 ? value : 0;
}

/** Basis points as the percent text an edited field starts with: 550 gives "5.5", 2000 gives "20". */
export function percentText(bp: number): string {
  return amountInputText(bp).replace(/(\.\d)0$/, '$1');
}

/** Thousandths as the quantity text an edited field starts with: 1500 gives "1.5". */
export function qtyText(qtyMilli: number): string {
  const sign = qtyMilli < 0 ? '-' : '';
  const abs = Math.abs(qtyMilli);
  const fraction = String(abs % 1000).padStart(3, '0').replace(/0+$/, '');
  return `${sign}${Math.floor(abs / 1000)}${fraction ? `.${fraction}` : ''}`;
}

/**
 * Percent text to whole basis points, read exactly ("5,5" is 550, "0,07" is 7): blank is 0, text
 * that is not a number is null.
 */
export function percentToBp(text: string): number | null {
  const compact = text.replace(/[\s\u00a0\u202f%]/g, '');
  if (compact === '') return 0;
  return parseRate(compact);
}

/** An edited document's line as the editor's row. */
export function rowFromLine(line: DocumentLineRow): EditorRow {
  return {
    key: newKey(),
    productId: line.product_id,
    name: line.name,
    description: line.description,
    unit: line.unit,
    qty: qtyText(line.qty_milli),
    price: amountInputText(line.unit_price),
    discount: line.discount_bp ? percentText(line.discount_bp) : '',
    vat: percentText(line.tax_rate),
  };
}

/** A product chosen in the search, as a line: quantity 1, its price, VAT and unit. */
export function rowFromProduct(product: ProductListRow, key = newKey()): EditorRow {
  return {
    key,
    productId: product.id,
    name: product.name,
    description: '',
    unit: product.unit ?? '',
    qty: '1',
    price: amountInputText(product.price),
    discount: '',
    vat: percentText(product.tax_rate),
  };
}

/** Puts a chosen product in the first row without a designation, or in a new row at the end. */
export function placeProduct(rows: readonly EditorRow[], product: ProductListRow): EditorRow[] {
  const index = rows.findIndex((r) => r.name.trim() === '');
  if (index < 0) return [...rows, rowFromProduct(product)];
  return rows.map((r, i) => (i === index ? rowFromProduct(product, r.key) : r));
}

export const isBlankRow = (row: EditorRow) => row.name.trim() === '';

/** A row the core cannot be sent: a percent that is not a number. */
export class LineInputError extends Error {}

/**
 * The rows with a designation, as the core reads them: the quantity as typed, the price in
 * centimes, the percents in basis points. A percent that is not a number throws, naming the line.
 */
export function lineInputs(rows: readonly EditorRow[]): DocumentLineInput[] {
  return rows.filter((row) => !isBlankRow(row)).map(lineInput);
}

function lineInput(row: EditorRow): DocumentLineInput {
  const name = row.name.trim();
  const discountBp = percentToBp(row.discount);
  const taxRate = percentToBp(row.vat);
  if (discountBp === null) throw new LineInputError(`خصم غير صالح في «${name}».`);
  if (taxRate === null) throw new LineInputError(`ضريبة غير صالحة في «${name}».`);
  const line: DocumentLineInput = {
    name,
    qty: row.qty.trim(),
    unitPrice: parseAmount(row.price),
    discountBp,
    taxRate,
  };
  if (row.productId) line.productId = row.productId;
  if (row.description.trim()) line.description = row.description.trim();
  if (row.unit.trim()) line.unit = row.unit.trim();
  return line;
}

/**
 * The core's figures of each row with a designation, by the row's key: the lines sent are those
 * rows in order, so the figures at position n belong to the n-th of them.
 */
export function figuresByRow(rows: readonly EditorRow[], figures: readonly DocumentLineTotals[]): Map<number, DocumentLineTotals> {
  const named = rows.filter((row) => !isBlankRow(row));
  const byKey = new Map<number, DocumentLineTotals>();
  for (const line of figures) {
    const row = named[line.position - 1];
    if (row) byKey.set(row.key, line);
  }
  return byKey;
}

/** Today's date in UTC as yyyy-mm-dd, the issue date a new document starts with. */
export function todayUtc(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}
