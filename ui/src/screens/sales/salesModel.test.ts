import { describe, expect, it } from 'vitest';
import type { SaleDetail } from '../../bridge/commands';
import { defaultRefundMethod, periodRange, refundMethods, salesCards, typedReturnQty } from './salesModel';

const local = (y: number, m: number, d: number) => new Date(y, m - 1, d).toISOString();

describe('periods', () => {
  // A Wednesday afternoon.
  const now = new Date(2024, 4, 15, 16, 30);

  it.each([
    ['today', local(2024, 5, 15), local(2024, 5, 16)],
    ['yesterday', local(2024, 5, 14), local(2024, 5, 15)],
    ['week', local(2024, 5, 13), local(2024, 5, 16)],
    ['month', local(2024, 5, 1), local(2024, 5, 16)],
  ] as const)('%s', (name, from, to) => {
    expect(periodRange(name, now)).toEqual({ from, to });
  });

  it('a week seen on Sunday starts on the Monday before', () => {
    expect(periodRange('week', new Date(2024, 4, 19, 9))!.from).toBe(local(2024, 5, 13));
  });

  it('"all" passes no range', () => {
    expect(periodRange('all', now)).toBeNull();
  });
});

describe('cards', () => {
  it('net after refunds and the rounded average basket', () => {
    expect(salesCards([{ total: 10000, refunded_total: 2500 }, { total: 5001, refunded_total: 0 }, { total: 300, refunded_total: 300 }])).toEqual({
      count: 3,
      net: 12501,
      average: 4167,
    });
    expect(salesCards([])).toEqual({ count: 0, net: 0, average: 0 });
  });
});

describe('return dialog', () => {
  const detail = (customerId: string | null, methods: string[]) =>
    ({ sale: { customer_id: customerId }, payments: methods.map((method) => ({ method, amount: 100 })) }) as unknown as SaleDetail;

  it('offers the customer debt only for a sale with a customer', () => {
    expect(refundMethods(detail(null, []))).toEqual(['cash', 'card', 'transfer']);
    expect(refundMethods(detail('c1', []))).toContain('credit');
  });

  it.each([
    [detail(null, ['card', 'cash']), 'card'],
    [detail(null, []), 'cash'],
    [detail('c1', ['credit']), 'credit'],
  ] as const)('starts at the first payment method', (d, expected) => {
    expect(defaultRefundMethod(d)).toBe(expected);
  });

  it.each([
    ['2', 2],
    ['', 0],
    ['abc', 0],
    ['-1', 0],
  ])('typed %j sends %s', (text, expected) => {
    expect(typedReturnQty(text)).toBe(expected);
  });
});
