// The sales history's periods, figures and labels, and the rules of the return dialog.

import type { SaleDetail, SaleMethod, SaleRow, SaleStatus } from '../../bridge/commands';

export type PeriodName = 'today' | 'yesterday' | 'week' | 'month' | 'all';

export const PERIODS: readonly { id: PeriodName; label: string }[] = [
  { id: 'today', label: 'اليوم' },
  { id: 'yesterday', label: 'أمس' },
  { id: 'week', label: 'الأسبوع' },
  { id: 'month', label: 'الشهر' },
  { id: 'all', label: 'الكل' },
];


function addDays(date: Date, days: number): Date {
  const d = new Date(date);
  d.setDate(d.getDate() + days);
  return d;
}

/** Local days (weeks from Monday) as UTC timestamps: `from` inclusive, `to` exclusive; none for "all". */
export function periodRange(name: PeriodName, now: Date = new Date()): { from: string; to: string } | null {
  if (name === 'all') return null;
  const start = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  const end = addDays(start, 1);
  let from = start;
  let to = end;
  if (name === 'yesterday') {
    from = addDays(start, -1);
    to = start;
  } else if (name === 'week') {
    from = addDays(start, -((start.getDay() + 6) % 7));
  } else if (name === 'month') {
    from = new Date(now.getFullYear(), now.getMonth(), 1);
  }
  return { from: from.toISOString(), to: to.toISOString() };
}

export const SALES_SHOWN = 500;

export interface SalesCards {
  count: number;
  /** Totals less what was refunded. */
  net: number;
  average: number;
}

export function salesCards(rows: readonly Pick<SaleRow, 'total' | 'refunded_total'>[]): SalesCards {
  const net = rows.reduce((sum, r) => sum + r.total - r.refunded_total, 0);
  const count = rows.length;
  return { count, net, average: count === 0 ? 0 : Math.floor(net / count + 0.5) };
}

export const STATUS_LABELS: Readonly<Record<SaleStatus, string>> = {
  completed: 'مكتملة',
  partially_refunded: 'إرجاع جزئي',
  refunded: 'مرجعة',
};

export const STATUS_TONES: Readonly<Record<SaleStatus, 'green' | 'amber' | 'red'>> = {
  completed: 'green',
  partially_refunded: 'amber',
  refunded: 'red',
};

// ---- returns ----

export const REFUND_METHOD_LABELS: Readonly<Record<SaleMethod, string>> = {
  cash: 'نقداً من الصندوق',
  card: 'بطاقة',
  transfer: 'تحويل',
  credit: 'خصم من دين الزبون',
};

export function refundMethods(detail: SaleDetail): SaleMethod[] {
  return detail.sale.customer_id ? ['cash', 'card', 'transfer', 'credit'] : ['cash', 'card', 'transfer'];
}

/** The method of the sale's first payment, when it may refund; cash otherwise. */
export function defaultRefundMethod(detail: SaleDetail): SaleMethod {
  const first = detail.payments[0]?.method;
  return first && (refundMethods(detail) as string[]).includes(first) ? (first as SaleMethod) : 'cash';
}

/** A return button is offered on shop sales that are not fully refunded. */
export function canOfferReturn(sale: Pick<SaleRow, 'status' | 'channel'>): boolean {
  return sale.status !== 'refunded' && sale.channel !== 'online';
}

/** What a quantity field of the return dialog sends: unreadable counts as 0. */
export function typedReturnQty(text: string): number {
  const n = Number(text.trim().replace(',', '.'));
  return Number.isFinite(n) && n > 0 ? n : 0;
}
