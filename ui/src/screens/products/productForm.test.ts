import { describe, expect, it } from 'vitest';
import type { ProductRow } from '../../bridge/commands';
import { COST_UNREADABLE, PRICE_UNREADABLE, priceProblem } from './priceInput';
import { marginText, newProductForm, parseWholeNumber, productFormOf, productInputOf } from './productForm';

describe('parseWholeNumber', () => {
  it.each([
    ['12', 12],
    [' -2 ', -2],
    ['2,5', 3],
    ['-2.5', -2],
    ['١٢', 12],
    ['۳', 3],
    ['', null],
    ['  ', null],
    ['abc', null],
  ])('%j gives %j', (text, value) => {
    expect(parseWholeNumber(text)).toBe(value);
  });
});

describe('product form', () => {
  it('a new product sends its opening quantity, defaults and no id', () => {
    const form = { ...newProductForm('cat-1'), name: 'Thé', price: '12,50', openingQty: '7', cost: '9' };
    expect(productInputOf(form, { withCost: true })).toEqual({
      name: 'Thé',
      sku: '',
      barcode: '',
      categoryId: 'cat-1',
      price: 1250,
      cost: 900,
      taxRate: 0,
      lowStock: 0,
      trackStock: true,
      favorite: false,
      sellable: true,
      openingQty: 7,
    });
  });

  it('reads unreadable or negative numbers as the dialog means them', () => {
    const form = { ...newProductForm(), name: 'x', price: 'abc', tax: 'n/a', lowStock: '-4', openingQty: 'zz' };
    expect(productInputOf(form, { withCost: false })).toMatchObject({
      price: 0,
      taxRate: 0,
      lowStock: 0,
      openingQty: 0,
      categoryId: null,
    });
    expect(productInputOf(form, { withCost: false })).not.toHaveProperty('cost');
  });

  it('sends no opening quantity when tracking is off, and none for a saved product', () => {
    const untracked = { ...newProductForm(), name: 'x', openingQty: '5', trackStock: false };
    expect(productInputOf(untracked, { withCost: false }).openingQty).toBe(0);
    const saved = productInputOf({ ...newProductForm(), name: 'x', openingQty: '5' }, { id: 'p1', withCost: false });
    expect(saved.id).toBe('p1');
    expect(saved).not.toHaveProperty('openingQty');
  });

  it('a stored product round-trips through its form', () => {
    const row = {
      id: 'p1',
      name: 'Café',
      category_id: null,
      barcode: '6111234567890',
      sku: null,
      price: 1999,
      cost: 1200,
      tax_rate: 550,
      low_stock: 3,
      track_stock: 1,
      favorite: 1,
      sellable: 0,
    } as ProductRow;
    const input = productInputOf(productFormOf(row), { id: row.id, withCost: true });
    expect(input).toMatchObject({ price: 1999, cost: 1200, taxRate: 550, lowStock: 3, favorite: true, sellable: false });
    expect(input.categoryId).toBeNull();
  });
});

describe('marginText', () => {
  it.each([
    [1000, 600, '40%'],
    [300, 200, '33%'],
    [800, 700, '13%'],
    [1000, 1500, '-50%'],
    [1000, 0, '—'],
    [0, 500, '—'],
  ])('price %i cost %i', (price, cost, text) => {
    expect(marginText(price, cost)).toBe(text);
  });
});

describe('typed prices', () => {
  it.each([
    ['12,50', null, null],
    ['0', null, null],
    ['0,00', '', null],
    ['١٢٫', null, PRICE_UNREADABLE],
    ['١٢', '٩', null],
    ['', null, PRICE_UNREADABLE],
    ['   ', null, PRICE_UNREADABLE],
    ['abc', null, PRICE_UNREADABLE],
    ['12,5,0', null, PRICE_UNREADABLE],
    ['12', 'abc', COST_UNREADABLE],
    ['12', '  ', null],
  ])('price %j, cost %j', (price, cost, message) => {
    expect(priceProblem(price, cost)?.message ?? null).toBe(message);
  });

  it('a price typed in Arabic-Indic digits is sent as that amount', () => {
    expect(productInputOf({ ...newProductForm(), name: 'x', price: '١٢,٥' }, { withCost: false }).price).toBe(1250);
  });
});
