import { afterEach, describe, expect, it, vi } from 'vitest';
import { appState } from './app';
import { announcePass, passAnnouncement } from './passNotices';
import { SOUNDS } from './sounds';
import { handleCoreEvent } from './session';

describe('the messages after a pass', () => {
  it.each([
    [{ imported: 0, reversed: 0, failed: 0 }, [], null],
    [
      { imported: 2, reversed: 1, failed: 3 },
      [
        ['🚚 2 طلب موقع مسلَّم أُضيف للمبيعات', 'ok', 4000, undefined],
        ['🚚 1 طلب موقع مرجع / ملغى', 'info', 4000, undefined],
        ['🚚 3 طلب موقع لم يُستورد (انظر «طلبات الموقع»)', 'error', 5000, 'warn'],
      ],
      'ok',
    ],
    [{ imported: 0, reversed: 0, failed: 1 }, [['🚚 1 طلب موقع لم يُستورد (انظر «طلبات الموقع»)', 'error', 5000, 'warn']], null],
  ] as const)('orders %j', (onlineOrders, expected, closingSound) => {
    const { notices, closingSound: closing } = passAnnouncement({ onlineOrders });
    expect(notices.map((n) => [n.text, n.kind, n.ms, n.sound])).toEqual(expected);
    expect(closing).toBe(closingSound);
  });

  const IMPORTED = ['🚚 1 طلب موقع مسلَّم أُضيف للمبيعات', 'ok', 4000, undefined];
  it.each([
    [{ applied: 2, failed: 0 }, [['📱 تم تطبيق 2 عملية من واتساب', 'ok', 4000, 'ok'], IMPORTED], null],
    [{ applied: 0, failed: 1 }, [['📱 1 عملية من واتساب لم تُطبق (انظر الرسالة على واتساب)', 'error', 5000, 'warn'], IMPORTED], 'ok'],
  ] as const)('commands %j go before an imported order', (remoteCommands, expected, closingSound) => {
    const onlineOrders = { imported: 1, reversed: 0, failed: 0 };
    const { notices, closingSound: closing } = passAnnouncement({ remoteCommands, onlineOrders });
    expect(notices.map((n) => [n.text, n.kind, n.ms, n.sound])).toEqual(expected);
    expect(closing).toBe(closingSound);
  });

  it('a pass that reports no orders says nothing', () => {
    expect(passAnnouncement({})).toEqual({ notices: [], closingSound: null });
  });
});

describe('announcing a pass', () => {
  afterEach(() => {
    vi.restoreAllMocks();
    vi.useRealTimers();
    appState.toasts.value = [];
  });

  it('toasts the messages of a successful pass only, and removes each after its time', () => {
    vi.useFakeTimers();
    const warn = vi.spyOn(SOUNDS, 'warn');
    handleCoreEvent({ type: 'sync', syncing: false, online: true, ok: false, message: 'x', onlineOrders: { imported: 1, reversed: 0, failed: 1 } });
    expect(appState.toasts.value).toEqual([]);

    handleCoreEvent({ type: 'sync', syncing: false, online: true, ok: true, onlineOrders: { imported: 1, reversed: 0, failed: 1 } });
    expect(appState.toasts.value.map((t) => t.kind)).toEqual(['ok', 'error']);
    expect(warn).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(4000);
    expect(appState.toasts.value.map((t) => t.kind)).toEqual(['error']);
    vi.advanceTimersByTime(1000);
    expect(appState.toasts.value).toEqual([]);
  });

  it('plays the closing sound after the messages', () => {
    const order: string[] = [];
    vi.spyOn(SOUNDS, 'ok').mockImplementation(() => order.push('ok'));
    vi.spyOn(SOUNDS, 'warn').mockImplementation(() => order.push('warn'));
    announcePass({ onlineOrders: { imported: 1, reversed: 0, failed: 2 } });
    expect(order).toEqual(['warn', 'ok']);
  });
});
