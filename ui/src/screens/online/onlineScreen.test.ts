// @vitest-environment happy-dom
import { h, render } from 'preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { OnlineOrderRow, OnlineOrderState, SyncStatus } from '../../bridge';
import { resetDeviceSettings } from '../../bridge/devices';
import { installFakeCore, type FakeCore } from '../../bridge/fakeCore';
import { setTransport } from '../../bridge/transport';
import { appState } from '../../state/app';
import { OnlineOrdersScreen } from './OnlineOrdersScreen';

function order(id: string, remote: number, balance: number, over: Partial<OnlineOrderRow> = {}): OnlineOrderRow {
  return {
    id, remote_order_id: remote, cycle: 1, sale_id: `s-${id}`, sale_number: remote - 1000, return_id: null,
    delivered_at: '2026-03-05T10:00:00Z', customer_name: 'هشام', customer_phone: '0612345678', city: 'طنجة', address: null,
    payment: 'cod', total: Math.abs(balance), delivery_fee: 1000, balance, status: 'sold', platform_status: 'delivered',
    imported_at: '2026-03-05T10:05:00Z', reversed_at: null, settled_at: null, items: 1,
    ...over,
  };
}

const ORDERS = [
  order('a', 1041, 30000),
  order('b', 1042, 20000),
  order('c', 1043, 0, { settled_at: '2026-03-06T09:00:00Z' }),
  order('d', 1044, -25000, { status: 'reversed', payment: 'paid', platform_status: 'returned' }),
];

const STATUS: SyncStatus = {
  paired: true, baseUrl: 'https://example.test', storeName: null, deviceName: null, lastSyncAt: null, lastError: null,
  pendingMovements: 0, openConflicts: 0, onlineError: 'المنتج #77 لم يصل بعد إلى البرنامج (انتظر مزامنة المنتجات).',
  syncing: false, online: true,
};

let core: FakeCore;
let sessionOpen: boolean;
let root: HTMLElement;

beforeEach(() => {
  sessionOpen = true;
  resetDeviceSettings();
  const listed = (state: OnlineOrderState | undefined) =>
    ORDERS.filter((o) => (state === 'due' ? o.balance > 0 : state === 'payback' ? o.balance < 0 : state === 'settled' ? o.balance === 0 : true));
  const dueOf = (ids: string[]) => ORDERS.filter((o) => ids.includes(o.id)).reduce((sum, o) => sum + o.balance, 0);
  core = installFakeCore({
    syncStatus: () => STATUS,
    onlineBalances: () => ({ receivable: 50000, receivableCount: 2, payback: 25000, paybackCount: 1, oldestDue: '2026-03-05T10:00:00' }),
    listOnlineOrders: ({ state }) => listed(state === 'due' ? 'due' : state),
    previewOnlineSettlement: ({ ids, received }) => {
      const due = dueOf(ids);
      const got = received ?? due;
      return { count: ids.length, due, received: got, fee: due > 0 ? due - got : 0, sessionOpen };
    },
    settleOnlineOrders: ({ ids, received }) => ({ batchId: 'b1', balance: dueOf(ids), received: received ?? dueOf(ids), fee: 0, count: ids.length }),
    loadDeviceSettings: () => ({ drawerOnCash: false }),
  });
  root = document.createElement('div');
  document.body.append(root);
});

afterEach(() => {
  render(null, root);
  root.remove();
  setTransport(undefined);
  appState.toasts.value = [];
});

const text = (el: Element | null | undefined) => el?.textContent ?? '';
const rowOf = (label: string) => [...root.querySelectorAll('tbody tr')].find((tr) => text(tr).includes(label)) as HTMLElement;
const buttonOf = (label: string) => [...document.querySelectorAll('button')].find((b) => text(b).includes(label)) as HTMLButtonElement;
const selectedFigure = () => text([...root.querySelectorAll('.stat')].find((s) => text(s).includes('المحدد الآن')));
const dialog = () => document.querySelector('[role="dialog"]') as HTMLElement;

function type(input: HTMLInputElement, value: string) {
  input.value = value;
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

async function shown() {
  render(h(OnlineOrdersScreen, {}), root);
  await vi.waitFor(() => expect(rowOf('#1041')).toBeTruthy());
}

describe('the website-orders screen', () => {
  it('collects the ticked orders with what was received, the core telling the sum and the fee', async () => {
    await shown();
    expect(text(root.querySelector('.warn-bar'))).toContain(STATUS.onlineError!);
    expect(text(root.querySelector('.online-actions label'))).toBe(' تحديد الكل (2)');

    rowOf('#1041').click();
    rowOf('#1042').click();
    await vi.waitFor(() => expect(selectedFigure()).toContain('2 طلب'));
    expect(selectedFigure()).toContain('500,00 DH');
    expect(text(buttonOf('تحصيل'))).toBe(' تحصيل (2) 500,00 DH');

    buttonOf('تحصيل').click();
    await vi.waitFor(() => expect(dialog()).toBeTruthy());
    expect(text(dialog().querySelector('.dialog-title'))).toBe('تحصيل من شركة التوصيل');
    const cash = dialog().querySelector<HTMLInputElement>('input[type="radio"]')!;
    expect(cash.checked).toBe(true);
    const received = dialog().querySelector<HTMLInputElement>('input.num-input')!;
    expect(received.value).toBe('500');
    type(received, '480');
    await vi.waitFor(() => expect(text(dialog())).toContain('الفرق 20,00 DH يسجل مصروفاً «نقل» (عمولة شركة التوصيل).'));

    buttonOf(' تأكيد').click();
    await vi.waitFor(() => expect(core.names()).toContain('settleOnlineOrders'));
    expect(core.sent.find((s) => s.cmd === 'settleOnlineOrders')?.args).toEqual({ ids: ['a', 'b'], method: 'cash', received: 48000 });
    await vi.waitFor(() => expect(appState.toasts.value.map((t) => t.text)).toContain('تم تسجيل التحصيل'));
    // The drawer follows a cash settlement.
    await vi.waitFor(() => expect(core.names()).toContain('loadDeviceSettings'));
  });

  it('pays back exactly what is owed, and wants an open session for cash', async () => {
    sessionOpen = false;
    await shown();
    buttonOf('مبالغ للإرجاع').click();
    await vi.waitFor(() => expect(rowOf('#1044')).toBeTruthy());
    rowOf('#1044').click();
    await vi.waitFor(() => expect(selectedFigure()).toContain('1 طلب · للإرجاع'));
    expect(selectedFigure()).toContain('250,00 DH');

    buttonOf('إرجاع المبلغ').click();
    await vi.waitFor(() => expect(dialog()).toBeTruthy());
    expect(text(dialog().querySelector('.dialog-title'))).toBe('إرجاع مبلغ طلبات الموقع');
    expect(dialog().querySelector('input.num-input')).toBeNull();
    const [cash, transfer] = dialog().querySelectorAll<HTMLInputElement>('input[type="radio"]');
    expect(transfer!.checked).toBe(true);
    cash!.click();
    await vi.waitFor(() => expect(text(dialog())).toContain('افتح الصندوق أولاً.'));
    expect(buttonOf(' تأكيد').disabled).toBe(true);

    transfer!.click();
    await vi.waitFor(() => expect(buttonOf(' تأكيد').disabled).toBe(false));
    buttonOf(' تأكيد').click();
    await vi.waitFor(() => expect(appState.toasts.value.map((t) => t.text)).toContain('تم تسجيل الإرجاع'));
    expect(core.sent.find((s) => s.cmd === 'settleOnlineOrders')?.args).toEqual({ ids: ['d'], method: 'transfer' });
    expect(core.names()).not.toContain('loadDeviceSettings');
  });

  it('changing tab clears the selection; a settled order cannot be ticked', async () => {
    await shown();
    rowOf('#1041').click();
    await vi.waitFor(() => expect(selectedFigure()).toContain('1 طلب'));
    buttonOf('الكل').click();
    await vi.waitFor(() => expect(rowOf('#1043')).toBeTruthy());
    expect(selectedFigure()).toContain('0 طلب');
    rowOf('#1043').click();
    expect(rowOf('#1043').querySelector<HTMLInputElement>('input')!.disabled).toBe(true);
    expect(rowOf('#1043').querySelector<HTMLInputElement>('input')!.checked).toBe(false);
    expect(buttonOf('تحصيل').disabled).toBe(true);
  });
});
