// Carts put aside, kept in the shop's `held_carts` setting so another till or a restart finds them.

import { signal } from '@preact/signals';
import { call } from '../../bridge';
import { runActionAsync } from '../../state/actions';
import { toast } from '../../state/toasts';
import { heldCartLabel, holdCart, parseHeldCarts, type HeldCart } from './cartModel';
import { clearCart, pos } from './posState';

export const HOLD_NOTICE_MS = 1500;

export const heldCarts = signal<HeldCart[]>([]);

export async function loadHeldCarts(): Promise<void> {
  try {
    heldCarts.value = parseHeldCarts(await call('getSetting', { key: 'held_carts' }));
  } catch {
    // Keep what is shown.
  }
}

async function saveHeldCarts(list: HeldCart[]): Promise<boolean> {
  const saved = await runActionAsync(() => call('saveSettings', { values: { held_carts: JSON.stringify(list) } }));
  if (saved === undefined) return false;
  heldCarts.value = list;
  return true;
}

function newId(): string {
  return typeof crypto.randomUUID === 'function' ? crypto.randomUUID() : `${Date.now()}-${Math.random()}`;
}

/** The cart as it stands, as a held cart put first in `list`. */
function withCurrentCart(list: HeldCart[]): HeldCart[] {
  const held: HeldCart = {
    id: newId(),
    at: new Date().toISOString(),
    label: heldCartLabel(pos.customer.value?.name, list.length),
    cart: pos.lines.value,
    cartDiscount: pos.cartDiscount.value,
    customerId: pos.customer.value?.id ?? null,
  };
  return holdCart(list, held);
}

export async function holdCurrentCart(): Promise<void> {
  if (pos.lines.value.length === 0) return;
  await loadHeldCarts();
  if (!(await saveHeldCarts(withCurrentCart(heldCarts.value)))) return;
  clearCart();
  toast('تم تعليق السلة', 'ok', HOLD_NOTICE_MS);
}

/** Brings a held cart back; a cart in progress is held first. */
export async function restoreHeldCart(id: string): Promise<boolean> {
  const chosen = heldCarts.value.find((h) => h.id === id);
  if (!chosen) return false;
  let rest = heldCarts.value.filter((h) => h.id !== id);
  if (pos.lines.value.length > 0) rest = withCurrentCart(rest);
  if (!(await saveHeldCarts(rest))) return false;

  pos.lines.value = chosen.cart;
  pos.cartDiscount.value = chosen.cartDiscount;
  pos.customer.value = null;
  pos.completion.value = null;
  if (chosen.customerId) {
    const customer = await call('getCustomer', { id: chosen.customerId }).catch(() => null);
    if (customer) pos.customer.value = { id: customer.id, name: customer.name, phone: customer.phone, balance: customer.balance };
  }
  return true;
}

export async function deleteHeldCart(id: string): Promise<void> {
  await saveHeldCarts(heldCarts.value.filter((h) => h.id !== id));
}
