import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { CustomerRow } from '../../bridge';
import { refusal, installFakeCore } from '../../bridge/fakeCore';
import { setTransport } from '../../bridge/transport';
import { appState } from '../../state/app';
import { addToCart, type CartItem, type HeldCart } from './cartModel';
import { heldCarts, holdCurrentCart, restoreHeldCart } from './heldCarts';
import { clearCart, pos } from './posState';

const tea: CartItem = { productId: 'tea', colorId: null, sizeId: null, name: 'شاي', price: 1450 };
const oil: CartItem = { productId: 'oil', colorId: null, sizeId: null, name: 'زيت', price: 4550 };
const ADIL: CustomerRow = {
  id: 'c1',
  name: 'عادل',
  phone: null,
  balance: 2000,
  credit_limit: 0,
  note: null,
  created_at: '2026-01-05T09:00:00Z',
  active: 1,
};

let stored: string;
let refuseSave: boolean;
let saves: number;
/** While set, saving waits for it: the hold is in flight. */
let gate: Promise<void> | null;

beforeEach(() => {
  stored = '[]';
  refuseSave = false;
  saves = 0;
  gate = null;
  installFakeCore({
    getSetting: () => stored,
    saveSettings: async ({ values }) => {
      saves += 1;
      if (gate) await gate;
      if (refuseSave) throw refusal('تعذر الحفظ');
      stored = values.held_carts;
      return null;
    },
    getCustomer: ({ id }) => ({ ...ADIL, id }),
  });
  clearCart();
  heldCarts.value = [];
  appState.toasts.value = [];
});

afterEach(() => setTransport(undefined));

const cartOf = (item: CartItem, n: number) => addToCart([], item, n).lines;
const saved = () => (JSON.parse(stored) as HeldCart[]).map((h) => [h.label, h.cart.map((l) => `${l.name} ×${l.qty}`)]);

describe('held carts', () => {
  it('holding stores the cart first in the setting, labelled by its customer or its place, and empties the counter', async () => {
    pos.lines.value = cartOf(tea, 2);
    await holdCurrentCart();
    pos.lines.value = cartOf(oil, 1);
    pos.customer.value = { id: 'c1', name: 'عادل', phone: null, balance: 2000 };
    pos.cartDiscount.value = { type: 'percent', value: 500 };
    await holdCurrentCart();

    expect(saved()).toEqual([
      ['عادل', ['زيت ×1']],
      ['سلة 1', ['شاي ×2']],
    ]);
    expect(pos.lines.value).toEqual([]);
    expect(pos.customer.value).toBeNull();
    expect(pos.cartDiscount.value).toBeNull();
  });

  it('restoring while a cart is in progress holds that cart first', async () => {
    pos.lines.value = cartOf(oil, 1);
    pos.customer.value = { id: 'c1', name: 'عادل', phone: null, balance: 2000 };
    pos.cartDiscount.value = { type: 'amount', value: 300 };
    await holdCurrentCart();
    pos.lines.value = cartOf(tea, 3);

    expect(await restoreHeldCart(heldCarts.value[0]!.id)).toBe(true);
    expect(pos.lines.value.map((l) => `${l.name} ×${l.qty}`)).toEqual(['زيت ×1']);
    expect(pos.customer.value).toMatchObject({ id: 'c1', name: 'عادل' });
    expect(pos.cartDiscount.value).toEqual({ type: 'amount', value: 300 });
    expect(saved()).toEqual([['سلة 1', ['شاي ×3']]]);
  });

  it('a refused save keeps the cart on the counter', async () => {
    pos.lines.value = cartOf(tea, 1);
    refuseSave = true;
    await holdCurrentCart();
    expect(pos.lines.value).toHaveLength(1);
    expect(appState.toasts.value.map((t) => t.text)).toEqual(['تعذر الحفظ']);
  });

  it('a scan while the hold is being stored stays on the counter', async () => {
    let open!: () => void;
    gate = new Promise((resolve) => (open = resolve));
    pos.lines.value = cartOf(tea, 2);
    pos.customer.value = { id: 'c1', name: 'عادل', phone: null, balance: 2000 };
    const holding = holdCurrentCart();
    await Promise.resolve();
    // The scanner adds while the core stores the held cart.
    pos.lines.value = addToCart(addToCart(pos.lines.value, tea, 1).lines, oil, 1).lines;
    open();
    await holding;

    expect(saved()).toEqual([['عادل', ['شاي ×2']]]);
    expect(pos.lines.value.map((l) => `${l.name} ×${l.qty}`)).toEqual(['شاي ×1', 'زيت ×1']);
    expect(pos.customer.value).toBeNull();
  });

  it('a repeated F8 stores the cart once, and nothing once the counter is empty', async () => {
    let open!: () => void;
    gate = new Promise((resolve) => (open = resolve));
    pos.lines.value = cartOf(tea, 1);
    const first = holdCurrentCart();
    const second = holdCurrentCart();
    open();
    await Promise.all([first, second]);
    await holdCurrentCart();

    expect(saves).toBe(1);
    expect(saved()).toEqual([['سلة 1', ['شاي ×1']]]);
    expect(pos.lines.value).toEqual([]);
  });
});
