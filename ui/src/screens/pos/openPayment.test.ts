import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { PricedCart, SessionRow } from '../../bridge';
import { installFakeCore } from '../../bridge/fakeCore';
import { setTransport } from '../../bridge/transport';
import { addToCart, type CartItem } from './cartModel';
import { openPayment } from './openPayment';
import { closeAllDialogs, dialogs } from './posDialogs';
import { clearCart, pos } from './posState';

const tea: CartItem = { productId: 'tea', colorId: null, sizeId: null, name: 'شاي', price: 1450 };
const oil: CartItem = { productId: 'oil', colorId: null, sizeId: null, name: 'زيت', price: 4550 };
const PRICES: Record<string, number> = { tea: 1450, oil: 4550 };

/** The carts the core was asked to price, and the answers still to give. */
let asked: string[];
let pending: (() => void)[];

beforeEach(() => {
  asked = [];
  pending = [];
  installFakeCore({
    // Only what opening the panel reads of the session.
    currentSession: () => ({ id: 's1' }) as SessionRow,
    priceCart: ({ lines }) => {
      asked.push(lines.map((l) => `${l.productId}×${l.qty}`).join(' '));
      const total = lines.reduce((sum, l) => sum + PRICES[l.productId]! * l.qty, 0);
      const priced: PricedCart = { subtotal: total, discount: 0, tax: 0, total, costTotal: 0, lines: [], discountNeedsApproval: false };
      return new Promise((resolve) => pending.push(() => resolve(priced)));
    },
  });
  clearCart();
  closeAllDialogs();
});

afterEach(() => setTransport(undefined));

/** Lets the page's awaits run, then gives the oldest waiting answer. */
async function answer(): Promise<void> {
  for (let i = 0; i < 5; i++) await Promise.resolve();
  pending.shift()!();
  for (let i = 0; i < 5; i++) await Promise.resolve();
}

describe('opening the payment panel', () => {
  it('opens only on the core\'s answer for the cart as sent, never on the price shown before', async () => {
    pos.lines.value = addToCart([], tea, 2).lines;
    // What the ticket shows may be old: the panel must not use it.
    pos.priced.value = { subtotal: 1450, discount: 0, tax: 0, total: 1450, lines: [] } as unknown as PricedCart;
    const opening = openPayment();
    expect(dialogs.payment.value).toBeNull();
    await answer();
    await opening;
    expect(asked).toEqual(['tea×2']);
    expect(dialogs.payment.value?.total).toBe(2900);
  });

  it('a scan while the core prices is priced too before the panel opens', async () => {
    pos.lines.value = addToCart([], tea, 1).lines;
    const opening = openPayment();
    for (let i = 0; i < 5; i++) await Promise.resolve();
    pos.lines.value = addToCart(pos.lines.value, oil, 1).lines;
    await answer();
    expect(dialogs.payment.value).toBeNull();
    await answer();
    await opening;
    expect(asked).toEqual(['tea×1', 'tea×1 oil×1']);
    expect(dialogs.payment.value?.total).toBe(6000);
  });
});
