// The suppliers screen's texts, and what its edit dialog reads back from its fields.

import type { SupplierLedgerRow, SupplierRow } from '../../bridge/commands';
import { paymentMethodLabel } from '../../format';

export interface SupplierForm {
  name: string;
  phone: string;
  note: string;
}

export function supplierFormOf(row: SupplierRow | null): SupplierForm {
  return { name: row?.name ?? '', phone: row?.phone ?? '', note: row?.note ?? '' };
}

export function supplierInputOf(form: SupplierForm, id: string | null) {
  return { ...(id ? { id } : {}), name: form.name, phone: form.phone, note: form.note };
}

const OPERATION_LABELS: Readonly<Record<string, string>> = {
  purchase: 'فاتورة شراء',
  payment: 'دفعة',
};

/** "فاتورة شراء", or "دفعة · نقداً": the kind, then the method when there is one. */
export function supplierOperation(row: Pick<SupplierLedgerRow, 'kind' | 'method'>): string {
  const label = OPERATION_LABELS[row.kind] ?? row.kind;
  return row.method ? `${label} · ${paymentMethodLabel(row.method)}` : label;
}
