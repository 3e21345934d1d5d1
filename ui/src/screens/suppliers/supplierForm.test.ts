import { describe, expect, it } from 'vitest';
import { supplierOperation } from './supplierForm';

describe('supplier ledger', () => {
  it.each([
    ['purchase', '', 'فاتورة شراء'],
    ['purchase', null, 'فاتورة شراء'],
    ['payment', 'cash', 'دفعة · نقداً'],
    ['payment', 'transfer', 'دفعة · تحويل'],
    ['refund', 'card', 'refund · بطاقة'],
  ])('%s with method %j reads %s', (kind, method, text) => {
    expect(supplierOperation({ kind, method })).toBe(text);
  });
});
