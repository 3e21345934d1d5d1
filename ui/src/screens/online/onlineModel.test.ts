import { describe, expect, it } from 'vitest';
import type { OnlineOrderRow } from '../../bridge';
import {
  allSelected,
  keepSelectable,
  orderLabel,
  orderStatus,
  receivableNote,
  selectableIds,
  selectionNote,
  settleRequest,
  toggleId,
} from './onlineModel';

function order(over: Partial<OnlineOrderRow>): OnlineOrderRow {
  return {
    id: 'o1', remote_order_id: 1042, cycle: 1, sale_id: 's1', sale_number: 7, return_id: null,
    delivered_at: '2026-03-05T10:00:00Z', customer_name: null, customer_phone: null, city: null, address: null,
    payment: 'cod', total: 11000, delivery_fee: 1000, balance: 11000, status: 'sold', platform_status: 'delivered',
    imported_at: '2026-03-05T10:05:00Z', reversed_at: null, settled_at: null, items: 2,
    ...over,
  };
}

describe('an order row', () => {
  it.each([
    [{ status: 'reversed', balance: -25000, payment: 'paid', platform_status: 'returned' }, 'مرجع — مبلغ للإرجاع'],
    [{ status: 'reversed', balance: 0, platform_status: 'cancelled' }, 'ملغى'],
    [{ status: 'reversed', balance: 0, platform_status: 'returned' }, 'مرجع'],
    [{ status: 'sold', balance: 0, payment: 'paid' }, 'مدفوع بالبطاقة'],
    [{ status: 'sold', balance: 11000 }, 'عند شركة التوصيل'],
    [{ status: 'sold', balance: 0, settled_at: '2026-03-06T09:00:00Z' }, 'محصل'],
  ] as const)('%j reads %s', (over, label) => {
    expect(orderStatus(order(over)).label).toBe(label);
  });

  it('shows the delivery cycle only from the second delivery on', () => {
    expect(orderLabel(order({ cycle: 1 }))).toBe('#1042');
    expect(orderLabel(order({ cycle: 2 }))).toBe('#1042 (2)');
  });
});

describe('the selection', () => {
  const rows = [order({ id: 'a' }), order({ id: 'b', balance: 0 }), order({ id: 'c', balance: -500, status: 'reversed' })];

  it('takes only orders with money to move, positive or negative', () => {
    expect(selectableIds(rows)).toEqual(['a', 'c']);
    expect(allSelected(['a'], rows)).toBe(false);
    expect(allSelected(['c', 'a'], rows)).toBe(true);
    expect(allSelected([], [order({ balance: 0 })])).toBe(false);
  });

  it('toggles one order in and out', () => {
    expect(toggleId(toggleId([], 'a'), 'c')).toEqual(['a', 'c']);
    expect(toggleId(['a', 'c'], 'a')).toEqual(['c']);
  });

  it('drops orders settled or no longer listed after a reload, keeping the same array otherwise', () => {
    const selected = ['a', 'c'];
    expect(keepSelectable(selected, rows)).toBe(selected);
    expect(keepSelectable(selected, [order({ id: 'a', balance: 0 }), rows[2]!])).toEqual(['c']);
  });
});

describe('figures', () => {
  it('names the oldest order still owed when there is one', () => {
    expect(receivableNote({ receivableCount: 0, oldestDue: null })).toBe('0 طلب');
    expect(receivableNote({ receivableCount: 3, oldestDue: '2026-03-05T10:00:00' })).toBe('3 طلب — أقدمها 05/03/2026');
  });

  it('marks a selection that sums below zero as money to pay back', () => {
    expect(selectionNote(2, 0)).toBe('2 طلب');
    expect(selectionNote(2, -100)).toBe('2 طلب · للإرجاع');
  });
});

describe('the settlement request', () => {
  it('sends the received amount only for a collection, and none while it is not a number', () => {
    expect(settleRequest(['a'], 'cash', 30000, '280,50')).toEqual({ ids: ['a'], method: 'cash', received: 28050 });
    expect(settleRequest(['a'], 'transfer', 30000, '0')).toEqual({ ids: ['a'], method: 'transfer', received: 0 });
    expect(settleRequest(['a'], 'cash', 30000, '')).toBeNull();
    expect(settleRequest(['a'], 'cash', 30000, 'abc')).toBeNull();
    expect(settleRequest(['a', 'c'], 'cash', -500, 'ignored')).toEqual({ ids: ['a', 'c'], method: 'cash' });
    expect(settleRequest(['a', 'c'], 'cash', 0, '')).toEqual({ ids: ['a', 'c'], method: 'cash' });
  });
});
