// The website-orders screen's rules: tabs, labels, the selection and the settlement's request.

import type { OnlineBalances, OnlineOrderRow, OnlineOrderState, OnlineSettleMethod } from '../../bridge';
import { formatDate, readAmount } from '../../format';

export const ONLINE_TABS: readonly { id: OnlineOrderState; label: string }[] = [
  { id: 'due', label: 'غير محصلة' },
  { id: 'payback', label: 'مبالغ للإرجاع' },
  { id: 'settled', label: 'محصلة' },
  { id: 'reversed', label: 'مرجعة / ملغاة' },
  { id: 'all', label: 'الكل' },
];

export const ORDERS_SHOWN = 500;

export type StatusTone = 'red' | 'grey' | 'brand' | 'amber' | 'green';

export function orderStatus(row: OnlineOrderRow): { label: string; tone: StatusTone } {
  if (row.status === 'reversed') {
    if (row.balance < 0) return { label: 'مرجع — مبلغ للإرجاع', tone: 'red' };
    return { label: row.platform_status === 'cancelled' ? 'ملغى' : 'مرجع', tone: 'grey' };
  }
  if (row.payment === 'paid') return { label: 'مدفوع بالبطاقة', tone: 'brand' };
  if (row.balance > 0) return { label: 'عند شركة التوصيل', tone: 'amber' };
  return { label: 'محصل', tone: 'green' };
}

/** "#1042", or "#1042 (2)" for a later delivery of the same order. */
export function orderLabel(row: Pick<OnlineOrderRow, 'remote_order_id' | 'cycle'>): string {
  return row.cycle > 1 ? `#${row.remote_order_id} (${row.cycle})` : `#${row.remote_order_id}`;
}

/** Only an order with money still to move can be settled. */
export function isSelectable(row: OnlineOrderRow): boolean {
  return row.balance !== 0;
}

export function selectableIds(rows: readonly OnlineOrderRow[]): string[] {
  return rows.filter(isSelectable).map((r) => r.id);
}

export function toggleId(selected: readonly string[], id: string): string[] {
  return selected.includes(id) ? selected.filter((s) => s !== id) : [...selected, id];
}

export function allSelected(selected: readonly string[], rows: readonly OnlineOrderRow[]): boolean {
  const ids = selectableIds(rows);
  return ids.length > 0 && ids.every((id) => selected.includes(id));
}

/** The selection kept to the orders still listed and still open; the same array when nothing left. */
export function keepSelectable(selected: readonly string[], rows: readonly OnlineOrderRow[]): readonly string[] {
  const open = new Set(selectableIds(rows));
  const kept = selected.filter((id) => open.has(id));
  return kept.length === selected.length ? selected : kept;
}

export const ordersCount = (n: number) => `${n} طلب`;

/** Under the receivable figure: how many, and since when. */
export function receivableNote(balances: Pick<OnlineBalances, 'receivableCount' | 'oldestDue'>): string {
  const count = ordersCount(balances.receivableCount);
  return balances.oldestDue ? `${count} — أقدمها ${formatDate(balances.oldestDue)}` : count;
}

/** A selection whose balances sum to a negative amount is money the shop pays back. */
export type SettleKind = 'collect' | 'payback';

export const settleKind = (due: number): SettleKind => (due < 0 ? 'payback' : 'collect');

export function selectionNote(count: number, due: number): string {
  return settleKind(due) === 'payback' ? `${ordersCount(count)} · للإرجاع` : ordersCount(count);
}

export const SETTLE_TEXTS: Readonly<Record<SettleKind, { action: (n: number) => string; title: string; done: string }>> = {
  collect: { action: (n) => ` تحصيل (${n}) `, title: 'تحصيل من شركة التوصيل', done: 'تم تسجيل التحصيل' },
  payback: { action: (n) => ` إرجاع المبلغ (${n}) `, title: 'إرجاع مبلغ طلبات الموقع', done: 'تم تسجيل الإرجاع' },
};

export const defaultSettleMethod = (sessionOpen: boolean): OnlineSettleMethod => (sessionOpen ? 'cash' : 'transfer');

export interface SettleRequest {
  ids: string[];
  method: OnlineSettleMethod;
  received?: number;
}

/**
 * The settlement as the dialog would send it; null while the received amount is not a number.
 * Only a collection says what was received: a payback returns exactly what is owed.
 */
export function settleRequest(ids: readonly string[], method: OnlineSettleMethod, due: number, receivedText: string): SettleRequest | null {
  if (due <= 0) return { ids: [...ids], method };
  const received = readAmount(receivedText);
  return received === null ? null : { ids: [...ids], method, received };
}
