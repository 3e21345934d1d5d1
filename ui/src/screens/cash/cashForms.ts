// The cash register dialogs' forms, and the colours and words of a drawer difference.

import type { CashMoveKind, DirectPaymentMethod } from '../../bridge/commands';

export interface CashMoveForm {
  amount: string;
  category: string;
  reason: string;
}

export interface ExpenseForm {
  category: string;
  amount: string;
  method: DirectPaymentMethod;
  note: string;
}

export const CASH_MOVE_TITLES: Readonly<Record<CashMoveKind, string>> = {
  in: 'إدخال نقود للدرج',
  out: 'إخراج نقود من الدرج',
};

export const EXPENSE_METHODS: readonly { value: DirectPaymentMethod; label: string }[] = [
  { value: 'cash', label: 'نقداً من الدرج' },
  { value: 'card', label: 'بطاقة' },
  { value: 'transfer', label: 'تحويل' },
];

export type DifferenceTone = 'green' | 'red' | 'amber';

/** Even: success; short: danger; over: warning. */
export function differenceTone(difference: number): DifferenceTone {
  if (difference === 0) return 'green';
  return difference < 0 ? 'red' : 'amber';
}

/** What follows the difference in the closing dialog. */
export function differenceWord(difference: number): string {
  if (difference === 0) return '✓ مطابق';
  return difference < 0 ? '(نقص)' : '(زيادة)';
}

/** This calendar month in local time, as the core's timestamps: from inclusive, to exclusive. */
export function monthRange(now: Date): { from: string; to: string } {
  const from = new Date(now.getFullYear(), now.getMonth(), 1);
  const to = new Date(now.getFullYear(), now.getMonth() + 1, 1);
  return { from: from.toISOString(), to: to.toISOString() };
}
