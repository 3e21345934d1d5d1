import { describe, expect, it } from 'vitest';
import {
  applySuggestion,
  chooseMethod,
  exactCash,
  keypadText,
  noteSuggestions,
  openPaymentState,
  paymentFigures,
  pressKeypad,
  pressNote,
  saleRequest,
  type KeypadKey,
  type PaymentState,
} from './paymentModel';

const press = (state: PaymentState, keys: KeypadKey[]) => keys.reduce(pressKeypad, state);

describe('opening and bank notes', () => {
  it('fills cash with the total; the first note replaces it, the next ones add up', () => {
    const open = openPaymentState(18550);
    expect(open.amounts.cash).toBe('185.50');
    const after200 = pressNote(open, 20000);
    expect(after200.amounts.cash).toBe('200');
    expect(paymentFigures(after200.amounts, 18550)).toMatchObject({ remaining: 0, change: 1450 });
    expect(pressNote(pressNote(openPaymentState(18550), 10000), 5000).amounts.cash).toBe('150');
  });

  it('a note after a suggestion or a method button starts the count again', () => {
    const suggested = applySuggestion(openPaymentState(5850), 10000);
    expect(pressNote(suggested, 2000).amounts.cash).toBe('20');
    const card = chooseMethod('card', 5850);
    expect(pressNote(card, 5000).amounts).toEqual({ cash: '50', card: '58.50', transfer: '', credit: '' });
  });
});

describe('suggestions', () => {
  it.each([
    [5850, [6000, 10000, 20000]],
    [10000, [20000]],
    [18550, [19000, 20000]],
    [21050, [22000, 25000, 30000]],
    [0, []],
  ])('for %s', (total, expected) => {
    expect(noteSuggestions(total)).toEqual(expected);
  });
});

describe('keypad', () => {
  it('after opening, 1 2 , 5 0 7 gives 12,50', () => {
    expect(press(openPaymentState(5850), ['1', '2', ',', '5', '0', '7']).amounts.cash).toBe('12,50');
  });

  it.each<[string, KeypadKey, string]>([
    ['', ',', '0,'],
    ['12.5', ',', '12.5'],
    ['0', '5', '5'],
    ['0', '00', '00'],
    ['12', 'del', '1'],
    ['12,3', 'clear', ''],
    ['12.30', '4', '12.30'],
    ['12,3', '4', '12,34'],
  ])('%j then %s gives %j', (text, key, expected) => {
    expect(keypadText(text, false, key)).toBe(expected);
  });

  it('acts on the selected field and leaves the others alone', () => {
    const state = press({ ...chooseMethod('card', 5850), selected: 'transfer', fresh: false }, ['9']);
    expect(state.amounts).toEqual({ cash: '', card: '58.50', transfer: '9', credit: '' });
  });
});

describe('figures', () => {
  it('a method button puts the whole total on it: nothing missing, no change', () => {
    const card = chooseMethod('card', 5850);
    expect(card.amounts).toEqual({ cash: '', card: '58.50', transfer: '', credit: '' });
    expect(paymentFigures(card.amounts, 5850)).toEqual({ cash: 0, nonCash: 5850, remaining: 0, change: 0 });
  });

  it('exact cash covers what card leaves', () => {
    const state = exactCash({ amounts: { cash: '', card: '20', transfer: '', credit: '' }, selected: 'card', fresh: false }, 5850);
    expect(state).toEqual({ amounts: { cash: '38.50', card: '20', transfer: '', credit: '' }, selected: 'cash', fresh: true });
  });

  it('shows what is still missing', () => {
    expect(paymentFigures({ cash: '30', card: '10', transfer: '', credit: '' }, 5850)).toMatchObject({ remaining: 1850, change: 0 });
  });
});

describe('the request', () => {
  const input = { lines: [{ productId: 'p1', qty: 1 }], cartDiscount: null };

  it('one payment per method above zero, in the order cash, card, transfer, credit', () => {
    const request = saleRequest({ ...input, customerId: 'c1', phone: '0612345678', name: 'Ali' }, { cash: '50', card: '', transfer: '0', credit: '8,50' });
    expect(request.payments).toEqual([
      { method: 'cash', amount: 5000 },
      { method: 'credit', amount: 850 },
    ]);
    // A chosen customer makes the free fields irrelevant.
    expect(request).not.toHaveProperty('customerPhone');
    expect(request).not.toHaveProperty('customerName');
  });

  it.each([
    ['06 12 34 56 78', '  Ali  ', { customerPhone: '06 12 34 56 78', customerName: '  Ali  ' }],
    ['0612', '   ', { customerPhone: '0612' }],
    ['  ', '', {}],
  ])('phone %j and name %j are sent as typed, blank ones left out', (phone, name, expected) => {
    const request = saleRequest({ ...input, customerId: null, phone, name }, { cash: '10', card: '', transfer: '', credit: '' });
    expect({ customerPhone: request.customerPhone, customerName: request.customerName }).toEqual({
      customerPhone: undefined,
      customerName: undefined,
      ...expected,
    });
  });
});
