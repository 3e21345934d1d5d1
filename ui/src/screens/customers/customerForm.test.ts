import { describe, expect, it } from 'vitest';
import type { CustomerRow } from '../../bridge/commands';
import { accountStats, ledgerAmount } from '../../components/accounts';
import { asAccountSort } from '../../components/useAccountSort';
import {
  creditLimitText,
  customerFormOf,
  customerInputOf,
  ledgerKindLabel,
} from './customerForm';

const customer = (balance: number, extra: Partial<CustomerRow> = {}): CustomerRow => ({
  id: `c${balance}`,
  name: 'زبون',
  phone: null,
  balance,
  credit_limit: 0,
  note: null,
  created_at: '2026-01-01T00:00:00.000Z',
  active: 1,
  ...extra,
});

describe('customer cards', () => {
  it('count every listed customer but add up only what is owed', () => {
    expect(accountStats([customer(1500), customer(0), customer(-200), customer(1)])).toEqual({
      count: 4,
      debt: 1501,
      debtors: 2,
    });
    expect(accountStats([])).toEqual({ count: 0, debt: 0, debtors: 0 });
  });

  it('show a limit of 0 as no limit', () => {
    expect(creditLimitText(0)).toBe('بدون');
    expect(creditLimitText(50000)).toBe('500,00 DH');
  });
});

describe('customer dialog', () => {
  it('round-trips the limit in dirhams and leaves the balance to the core', () => {
    const form = customerFormOf(customer(900, { phone: '0612345678', credit_limit: 150050, note: 'جار' }));
    expect(form).toEqual({ name: 'زبون', phone: '0612345678', limit: '1500.50', note: 'جار' });
    expect(customerInputOf({ ...form, limit: '2 000,5' }, 'c900')).toEqual({
      id: 'c900',
      name: 'زبون',
      phone: '0612345678',
      credit_limit: 200050,
      note: 'جار',
    });
  });

  it('sends a new customer without an id and an empty limit as none', () => {
    const input = customerInputOf({ name: 'سعاد', phone: '', limit: '', note: '  ' }, null);
    expect(input).toEqual({ name: 'سعاد', phone: '', credit_limit: 0, note: null });
  });
});

describe('ledger', () => {
  it.each([
    [12000, '+120,00 DH', 'red'],
    [-5000, '-50,00 DH', 'green'],
  ] as const)('%d shows as %s in %s', (amount, text, tone) => {
    expect(ledgerAmount({ amount })).toEqual({ text, tone });
  });

  it('labels the known kinds and shows others as stored', () => {
    expect(['sale', 'payment', 'return', 'adjust'].map(ledgerKindLabel)).toEqual(['شراء بالكريدي', 'تسديد', 'إرجاع', 'adjust']);
  });

  it('keeps a remembered sort only when it is one of the choices', () => {
    expect(asAccountSort('balance')).toBe('balance');
    expect(asAccountSort('price')).toBe('recent');
    expect(asAccountSort(null)).toBe('recent');
  });
});
