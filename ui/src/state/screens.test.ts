import { describe, expect, it } from 'vitest';
import type { Actor, Permission } from '../bridge';
import { appState } from './app';
import { openScreen, visibleScreens } from './screens';

// What the core answers for each role.
const CASHIER: Permission[] = ['sell', 'discount', 'customers'];
const MANAGER: Permission[] = [
  'sell', 'discount', 'refund', 'cash_moves', 'view_costs', 'reports', 'products', 'stock',
  'purchases', 'expenses', 'customers', 'suppliers', 'documents', 'cash_book',
];
const cashier: Actor = { id: 'c', name: 'سلمى', role: 'cashier' };
const manager: Actor = { id: 'm', name: 'كريم', role: 'manager' };

const labels = (actor: Actor | null, perms: Permission[], paired = false) =>
  visibleScreens(actor, perms, paired).map((s) => s.label);

describe('rail and screen switching', () => {
  it('a cashier sees exactly the counter, sales, customers and cash screens', () => {
    expect(labels(cashier, CASHIER)).toEqual(['البيع', 'المبيعات', 'الزبناء', 'الصندوق']);
  });

  it('a manager sees all but WhatsApp and settings, website orders only when paired', () => {
    const unpaired = ['البيع', 'المبيعات', 'الوثائق', 'المنتجات', 'المخزون', 'الزبناء', 'الموردون', 'الصندوق', 'التقارير'];
    expect(labels(manager, MANAGER)).toEqual(unpaired);
    expect(labels(manager, MANAGER, true)).toEqual(['البيع', 'المبيعات', 'طلبات الموقع', ...unpaired.slice(2)]);
  });

  it('nobody signed in sees nothing', () => {
    expect(labels(null, MANAGER)).toEqual([]);
  });

  it('opening a screen the user may not open shows the counter', () => {
    appState.actor.value = manager;
    appState.permissions.value = MANAGER;
    openScreen('reports');
    expect(appState.screen.value).toBe('reports');
    openScreen('settings');
    expect(appState.screen.value).toBe('pos');
    openScreen('nonsense');
    expect(appState.screen.value).toBe('pos');
  });
});
