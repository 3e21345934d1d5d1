import type { DirectPaymentMethod, Role } from '../bridge/commands';

export const ROLE_LABELS: Readonly<Record<Role, string>> = {
  owner: 'مالك',
  manager: 'مسير',
  cashier: 'كاشير',
};

export const PAYMENT_METHOD_LABELS: Readonly<Record<string, string>> = {
  cash: 'نقداً',
  card: 'بطاقة',
  transfer: 'تحويل',
  credit: 'كريدي',
  cod: 'عند شركة التوصيل',
};

export function roleLabel(role: string): string {
  return ROLE_LABELS[role as Role] ?? role;
}

export function paymentMethodLabel(method: string): string {
  return PAYMENT_METHOD_LABELS[method] ?? method;
}

/** The methods of a payment outside a sale (debts, expenses, purchases), in the order offered. */
export const DIRECT_METHOD_CHOICES: readonly { value: DirectPaymentMethod; label: string }[] = [
  { value: 'cash', label: 'نقداً' },
  { value: 'card', label: 'بطاقة' },
  { value: 'transfer', label: 'تحويل' },
];
