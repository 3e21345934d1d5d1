// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { CodeMatch, Permission, ProductListRow, VariantListRow } from '../../bridge';
import { installFakeCore } from '../../bridge/fakeCore';
import { setTransport } from '../../bridge/transport';
import { appState } from '../../state/app';
import { enterCode } from './codeEntry';
import { closeAllDialogs, dialogs } from './posDialogs';
import { addItem, clearCart, pos } from './posState';

const product = (id: string, name: string, price: number) => ({ id, name, price, track_stock: 0, qty: null }) as unknown as ProductListRow;
const MILK = product('milk', 'حليب', 750);
const BREAD = product('bread', 'خبز', 1200);
const SHIRT = product('shirt', 'قميص', 8900);
const RED = { id: 'red', product_id: 'shirt', kind: 'color', name: 'أحمر', price_delta: 500, qty: 3, track_stock: 1 } as VariantListRow;

const PRODUCTS: Record<string, ProductListRow> = { milk: MILK, bread: BREAD, shirt: SHIRT };
const VARIANTS: Record<string, VariantListRow[]> = { shirt: [RED] };
const CODES: Record<string, CodeMatch> = {
  '6111000000011': { product: MILK, variant: null },
  '6111000000028': { product: BREAD, variant: null },
  '6111000000042': { product: SHIRT, variant: null },
  '6111000000059': { product: SHIRT, variant: RED },
};

/** Milliseconds the core takes to answer findByCode, by code. */
let delays: Record<string, number>;

function fakeCore(): void {
  installFakeCore({
    findByCode: async ({ code }) => {
      await new Promise((r) => setTimeout(r, delays[code] ?? 0));
      return CODES[code] ?? null;
    },
    listProducts: ({ id }) => (id && PRODUCTS[id] ? [PRODUCTS[id]] : []),
    listVariants: ({ productId }) => VARIANTS[productId] ?? [],
    displayCode: ({ code }) => code,
  });
}

function signIn(role: 'cashier' | 'manager', permissions: Permission[]): void {
  appState.actor.value = { id: role, name: role, role };
  appState.permissions.value = permissions;
}

const lines = () => pos.lines.value.map((l) => `${l.name} ×${l.qty}`);

beforeEach(() => {
  delays = {};
  fakeCore();
  clearCart();
  closeAllDialogs();
  appState.toasts.value = [];
  appState.tick.value += 1;
  signIn('cashier', ['sell', 'discount', 'customers']);
});

afterEach(() => setTransport(undefined));

describe('code entry', () => {
  it('takes codes in the order they came: a count typed before one code stays with it', async () => {
    delays['6111000000011'] = 30;
    await Promise.all([enterCode('6111000000011'), enterCode('3*6111000000028'), enterCode('6111000000011')]);
    expect(lines()).toEqual(['حليب ×2', 'خبز ×3']);
  });

  it('a variant\'s barcode adds the product with that colour at its price', async () => {
    expect(await enterCode('6111000000059')).toBe('found');
    expect(pos.lines.value).toEqual([
      expect.objectContaining({ key: 'shirt|red|', name: 'قميص · أحمر', colorId: 'red', sizeId: null, price: 9400, qty: 1 }),
    ]);
  });

  it('a product with variants opens the picker, and the count waits for the picker', async () => {
    await enterCode('2*6111000000042');
    expect(dialogs.picker.value?.product.id).toBe('shirt');
    expect(pos.lines.value).toEqual([]);
    addItem({ productId: 'shirt', colorId: 'red', sizeId: null, name: 'قميص · أحمر', price: 9400 }, 8900);
    expect(lines()).toEqual(['قميص · أحمر ×2']);
  });

  it('Enter with no code match takes the only product the grid shows', async () => {
    expect(await enterCode('خب', { onlyProduct: BREAD })).toBe('found');
    expect(lines()).toEqual(['خبز ×1']);
  });

  it.each([
    ['manager', ['sell', 'products'], '12345678', 'quick_create', false],
    ['cashier', ['sell'], '12345678', 'not_found', true],
    ['manager', ['sell', 'products'], 'abc', 'not_found', true],
  ] as const)('an unknown code for a %s with %j: %s', async (role, perms, code, outcome, notice) => {
    signIn(role, [...perms]);
    expect(await enterCode(`4*${code}`)).toBe(outcome);
    expect(dialogs.quickCreate.value).toBe(outcome === 'quick_create' ? code : null);
    expect(appState.toasts.value.some((t) => t.text === `لا يوجد منتج بالرمز ${code}`)).toBe(notice);
    expect(pos.status.value).toMatchObject({ ok: false, title: 'منتج غير موجود', sub: code });
    // The count went with the failed code; the next one sells one unit.
    await enterCode('6111000000011');
    expect(lines()).toEqual(['حليب ×1']);
  });
});
