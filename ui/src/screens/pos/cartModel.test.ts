import { describe, expect, it } from 'vitest';
import { looksLikeBarcode } from '../../scanner';
import {
  addToCart,
  holdCart,
  lineWarning,
  MAX_HELD_CARTS,
  multiplierPrefix,
  parseHeldCarts,
  parseMultiplier,
  readQtyText,
  setLineQty,
  type CartItem,
  type HeldCart,
  type PosLine,
} from './cartModel';

const shirt: CartItem = { productId: 'p1', colorId: null, sizeId: null, name: 'قميص', price: 15000 };
const redShirt: CartItem = { ...shirt, colorId: 'c1', name: 'قميص · أحمر' };

describe('adding to the cart', () => {
  it('the same product, colour and size merges; another variant is a line of its own', () => {
    let { lines, merged } = addToCart([], shirt, 1);
    expect(merged).toBe(false);
    ({ lines, merged } = addToCart(lines, shirt, 3));
    expect(merged).toBe(true);
    ({ lines } = addToCart(lines, redShirt, 1));
    expect(lines.map((l) => [l.key, l.qty])).toEqual([
      ['p1||', 4],
      ['p1|c1|', 1],
    ]);
  });

  it('a count below one adds one unit and no line grows past 100000', () => {
    expect(addToCart([], shirt, 0).line.qty).toBe(1);
    const big = addToCart([], shirt, 99999).lines;
    expect(addToCart(big, shirt, 5).line.qty).toBe(100000);
  });
});

describe('quantities typed or stepped', () => {
  const lines: PosLine[] = addToCart([], shirt, 2).lines;
  it.each([
    [0, null],
    [-3, null],
    [2.6, 3],
    [250000, 100000],
  ])('quantity %s gives %s', (qty, expected) => {
    const next = setLineQty(lines, 'p1||', qty);
    expect(next[0]?.qty ?? null).toBe(expected);
  });

  it.each([
    ['', 0],
    [' 4 ', 4],
    ['1,5', 1.5],
    ['abc', null],
  ])('the field text %j reads as %s', (text, expected) => {
    expect(readQtyText(text)).toBe(expected);
  });
});

describe('code entry', () => {
  it.each([
    ['3*6111234567890', { count: 3, code: '6111234567890' }],
    ['3 x 6111', { count: 3, code: '6111' }],
    ['12X abc', { count: 12, code: 'abc' }],
    ['2×6111', { count: 2, code: '6111' }],
    ['2000*6111', { count: 1000, code: '6111' }],
    ['12345*6111', null],
    ['3*', null],
    ['6111234567890', null],
  ])('%j', (text, expected) => {
    expect(parseMultiplier(text)).toEqual(expected);
  });

  it('a count typed alone waits for the scan that follows', () => {
    expect(multiplierPrefix('3*')).toBe(3);
    expect(multiplierPrefix(' 5 x ')).toBe(5);
    expect(multiplierPrefix('3*6')).toBeNull();
    expect(multiplierPrefix('قميص')).toBeNull();
  });

  it.each([
    ['12345678', true],
    ['à&é"\'(-è', true],
    ['12345', false],
    ['123456789012345', false],
    ['ABC12345', false],
  ])('%j looks like a barcode: %s', (text, expected) => {
    expect(looksLikeBarcode(text)).toBe(expected);
  });
});

describe('stock warnings', () => {
  it.each([
    [3, [], null],
    [3, [{ qty: 5, reserved: 0 }, { qty: 2, reserved: 0 }], '⚠ المتوفر 2 فقط'],
    [2, [{ qty: 5, reserved: 0 }, { qty: 2, reserved: 0 }], null],
    [4, [{ qty: 5, reserved: 3 }], '⚠ يمس 3 قطعة محجوزة لطلب أونلاين مؤكد'],
    [1, [{ qty: 2, reserved: 3 }], '⚠ يمس 1 قطعة محجوزة لطلب أونلاين مؤكد'],
    [2, [{ qty: 5, reserved: 3 }], null],
  ])('%s units against %j', (qty, items, expected) => {
    expect(lineWarning(qty, items)).toBe(expected);
  });
});

describe('held carts', () => {
  const held = (n: number): HeldCart => ({ id: `h${n}`, at: '', label: `سلة ${n}`, cart: [], cartDiscount: null, customerId: null });

  it('keeps the newest twenty, dropping the oldest', () => {
    let list: HeldCart[] = [];
    for (let i = 1; i <= 21; i++) list = holdCart(list, held(i));
    expect(list).toHaveLength(MAX_HELD_CARTS);
    expect(list[0]!.id).toBe('h21');
    expect(list.at(-1)!.id).toBe('h2');
  });

  it('reads the stored setting, dropping what it cannot use', () => {
    const stored = JSON.stringify([
      { id: 'a', at: '2024-01-01T10:00:00.000Z', label: 'سلة 1', cart: [{ productId: 'p1', colorId: 'c1', qty: 2, name: 'x' }, { qty: 1 }], cartDiscount: { type: 'percent', value: 500 } },
      { label: 'no id' },
    ]);
    const [only, ...rest] = parseHeldCarts(stored);
    expect(rest).toEqual([]);
    expect(only!.cart).toEqual([
      { key: 'p1|c1|', productId: 'p1', colorId: 'c1', sizeId: null, name: 'x', qty: 2, lineDiscount: 0, price: 0 },
    ]);
    expect(only!.customerId).toBeNull();
    expect(parseHeldCarts('not json')).toEqual([]);
    expect(parseHeldCarts('')).toEqual([]);
  });
});
