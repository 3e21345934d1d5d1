// Carts put aside, kept in the shop's `held_carts` setting so another till or a restart finds them.

import { signal } from '@preact/signals';
import { call } from '../../bridge';
import { runActionAsync } from '../../state/actions';
import { toast } from '../../state/toasts';
import type { CartDiscount } from '../../bridge/commands';
import { addToCart, heldCartLabel, holdCart, linesLeftAfterHold, parseHeldCarts, type HeldCart, type PosLine } from './cartModel';
import { pos, type ChosenCustomer } from './posState';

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

interface CartOnCounter {
  lines: PosLine[];
  cartDiscount: CartDiscount | null;
  customer: ChosenCustomer | null;
}

function cartOnCounter(): CartOnCounter {
  return { lines: pos.lines.value, cartDiscount: pos.cartDiscount.value, customer: pos.customer.value };
}

/** `cart` as a held cart put first in `list`. */
function withHeld(list: HeldCart[], cart: CartOnCounter): HeldCart[] {
  const held: HeldCart = {
    id: newId(),
    at: new Date().toISOString(),
    label: heldCartLabel(cart.customer?.name, list.length),
    cart: cart.lines,
    cartDiscount: cart.cartDiscount,
    customerId: cart.customer?.id ?? null,
  };
  return holdCart(list, held);
}

/** Takes `held` off the counter, keeping whatever was added while it was being stored. */
function takeOffCounter(held: CartOnCounter): void {
  pos.lines.value = linesLeftAfterHold(pos.lines.value, held.lines);
  if (pos.cartDiscount.value === held.cartDiscount) pos.cartDiscount.value = null;
  if (pos.customer.value === held.customer) pos.customer.value = null;
}

// One change of the held carts at a time: a second F8 while the first hold is being stored does
// nothing, so no cart is stored twice.
let changing = false;

async function exclusively<T>(idle: T, change: () => Promise<T>): Promise<T> {
  if (changing) return idle;
  changing = true;
  try {
    return await change();
  } finally {
    changing = false;
  }
}

export function holdCurrentCart(): Promise<void> {
  return exclusively(undefined, async () => {
    const cart = cartOnCounter();
    if (cart.lines.length === 0) return;
    await loadHeldCarts();
    if (!(await saveHeldCarts(withHeld(heldCarts.value, cart)))) return;
    takeOffCounter(cart);
    toast('تم تعليق السلة', 'ok', HOLD_NOTICE_MS);
  });
}

/** Brings a held cart back; a cart in progress is held first. */
export function restoreHeldCart(id: string): Promise<boolean> {
  return exclusively(false, async () => {
    const chosen = heldCarts.value.find((h) => h.id === id);
    if (!chosen) return false;
    const current = cartOnCounter();
    let rest = heldCarts.value.filter((h) => h.id !== id);
    if (current.lines.length > 0) rest = withHeld(rest, current);
    if (!(await saveHeldCarts(rest))) return false;

    // Scanned while the list was being stored: stays on top of the restored cart.
    const added = linesLeftAfterHold(pos.lines.value, current.lines);
    pos.lines.value = added.reduce((lines, l) => addToCart(lines, l, l.qty).lines, chosen.cart);
    pos.cartDiscount.value = chosen.cartDiscount;
    pos.customer.value = null;
    pos.completion.value = null;
    if (chosen.customerId) {
      const customer = await call('getCustomer', { id: chosen.customerId }).catch(() => null);
      if (customer) pos.customer.value = { id: customer.id, name: customer.name, phone: customer.phone, balance: customer.balance };
    }
    return true;
  });
}

export function deleteHeldCart(id: string): Promise<void> {
  return exclusively(undefined, async () => {
    await saveHeldCarts(heldCarts.value.filter((h) => h.id !== id));
  });
}
