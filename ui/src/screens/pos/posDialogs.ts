// Which of the counter's dialogs are open. The scanner and the function keys rest while one is.

import { signal } from '@preact/signals';
import type { PricedCart, VariantListRow } from '../../bridge/commands';
import { approvalState } from '../../state/approval';

export interface PickerProduct {
  id: string;
  name: string;
  price: number;
}

export interface PickerRequest {
  product: PickerProduct;
  variants: VariantListRow[];
}

export const dialogs = {
  payment: signal<PricedCart | null>(null),
  picker: signal<PickerRequest | null>(null),
  quickCreate: signal<string | null>(null),
  /** The key of the line being edited. */
  lineEditor: signal<string | null>(null),
  discount: signal(false),
  customer: signal(false),
  held: signal(false),
  delivery: signal(false),
};

/** Any dialog of the counter, or the approval dialog above it. */
export function anyDialogOpen(): boolean {
  return (
    dialogs.payment.value !== null ||
    dialogs.picker.value !== null ||
    dialogs.quickCreate.value !== null ||
    dialogs.lineEditor.value !== null ||
    dialogs.discount.value ||
    dialogs.customer.value ||
    dialogs.held.value ||
    dialogs.delivery.value ||
    approvalState.open.value
  );
}

export function closeAllDialogs(): void {
  dialogs.payment.value = null;
  dialogs.picker.value = null;
  dialogs.quickCreate.value = null;
  dialogs.lineEditor.value = null;
  dialogs.discount.value = false;
  dialogs.customer.value = false;
  dialogs.held.value = false;
  dialogs.delivery.value = false;
}
