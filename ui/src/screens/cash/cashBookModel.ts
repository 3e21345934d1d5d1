import type { CashBookEntry, CashBookKind } from '../../bridge/commands';

export type CashBookPeriod = 'today' | 'week' | 'month' | 'range';
export type CashBookOrder = 'recent' | 'old';

export const PERIOD_TABS: readonly { id: CashBookPeriod; label: string }[] = [
  { id: 'today', label: 'اليوم' },
  { id: 'week', label: '7 أيام' },
  { id: 'month', label: 'الشهر' },
  { id: 'range', label: 'فترة' },
];

export const ORDER_OPTIONS: readonly { value: CashBookOrder; label: string }[] = [
  { value: 'recent', label: 'الأحدث فوق' },
  { value: 'old', label: 'الأقدم فوق' },
];

export const KIND_LABELS: Record<CashBookKind, string> = {
  opening: 'افتتاح الصندوق',
  sale: 'بيع',
  refund: 'إرجاع',
  collection: 'تحصيل دين',
  in: 'إدخال',
  out: 'إخراج',
  expense: 'مصروف',
  closing: 'فرق الجرد',
};

const DAY_MS = 86_400_000;

/** Local midnight of a "YYYY-MM-DD" date field; null when the field is not a date. */
function localMidnight(date: string): Date | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  if (!m) return null;
  return new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
}

/**
 * The [from, to) of a period as UTC timestamps. The named periods end at the coming local
 * midnight; a range runs from the first date's local midnight to the day after the second date.
 */
export function periodRange(
  period: CashBookPeriod,
  now: Date,
  rangeFrom = '',
  rangeTo = '',
): { from: string; to: string } {
  const end = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1).getTime();
  let from: number;
  let to = end;
  if (period === 'today') {
    from = end - DAY_MS;
  } else if (period === 'week') {
    from = end - 7 * DAY_MS;
  } else if (period === 'month') {
    from = new Date(now.getFullYear(), now.getMonth(), 1).getTime();
  } else {
    const first = localMidnight(rangeFrom) ?? new Date(end - DAY_MS);
    const last = localMidnight(rangeTo) ?? new Date(end - DAY_MS);
    from = first.getTime();
    to = last.getTime() + DAY_MS;
  }
  return { from: new Date(from).toISOString(), to: new Date(to).toISOString() };
}

/** Newest on top shows the core's order reversed; oldest on top shows it as it is. */
export function orderedEntries(entries: readonly CashBookEntry[], order: CashBookOrder): CashBookEntry[] {
  return order === 'recent' ? [...entries].reverse() : [...entries];
}

/** "livre-de-caisse-{from}-{today}.csv", today as the UTC date. */
export function csvFileName(from: string, now: Date): string {
  return `livre-de-caisse-${from.slice(0, 10)}-${now.toISOString().slice(0, 10)}.csv`;
}

export function sourceLabel(source: string): string {
  return source === 'whatsapp' ? 'واتساب' : 'الصندوق';
}
