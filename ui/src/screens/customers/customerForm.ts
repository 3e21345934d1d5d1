// The customers screen's figures and texts, and what its dialogs read back from their fields.

import type { CustomerRow } from '../../bridge/commands';
import { amountInputText, formatMoney, parseAmount } from '../../format';

export function creditLimitText(limit: number): string {
  return limit > 0 ? formatMoney(limit) : 'بدون';
}

export interface CustomerForm {
  name: string;
  phone: string;
  /** In dirhams, as typed. */
  limit: string;
  note: string;
}

export function customerFormOf(row: CustomerRow | null): CustomerForm {
  if (!row) return { name: '', phone: '', limit: '', note: '' };
  return { name: row.name, phone: row.phone ?? '', limit: amountInputText(row.credit_limit), note: row.note ?? '' };
}

export function customerInputOf(form: CustomerForm, id: string | null) {
  return {
    ...(id ? { id } : {}),
    name: form.name,
    phone: form.phone,
    credit_limit: parseAmount(form.limit),
    note: form.note.trim() || null,
  };
}

const LEDGER_KIND_LABELS: Readonly<Record<string, string>> = {
  sale: 'شراء بالكريدي',
  payment: 'تسديد',
  return: 'إرجاع',
};

export function ledgerKindLabel(kind: string): string {
  return LEDGER_KIND_LABELS[kind] ?? kind;
}
