import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeCore, type FakeCore } from '../bridge/fakeCore';
import { setTransport } from '../bridge/transport';
import { appState } from './app';
import { approvalState, cancelApproval, requestApproval, submitApprovalPin, withApproval } from './approval';

const cashier = { id: 'u1', name: 'سلمى', role: 'cashier' as const };
const manager = { id: 'u2', name: 'كريم', role: 'manager' as const };

let core: FakeCore;

beforeEach(() => {
  vi.useFakeTimers();
  core = installFakeCore();
  appState.actor.value = cashier;
  appState.permissions.value = ['sell', 'discount', 'customers'];
  appState.tick.value = 0;
  appState.toasts.value = [];
});

afterEach(() => {
  cancelApproval();
  setTransport(undefined);
  vi.useRealTimers();
});

describe('approval', () => {
  it('a new request answers the pending one with nothing', async () => {
    const first = requestApproval('refund', 'إرجاع من الفاتورة #12');
    const second = requestApproval('cash_moves', 'فتح الدرج يدوياً');
    expect(await first).toBeUndefined();
    expect(approvalState.perm.value).toBe('cash_moves');
    cancelApproval();
    expect(await second).toBeUndefined();
    expect(approvalState.open.value).toBe(false);
  });

  it('a refused PIN keeps the dialog open with the core message; a good one yields the ticket', async () => {
    const request = requestApproval('refund', 'إرجاع');
    core.answer({
      approve: ({ pin }) =>
        pin === '9999'
          ? { ok: true, ticket: 't-1', approver: manager }
          : { ok: false, waitMs: 0, message: 'رقم سري غير صحيح' },
    });
    await submitApprovalPin('1111');
    expect(approvalState.open.value).toBe(true);
    expect(approvalState.error.value).toBe('رقم سري غير صحيح');
    expect(approvalState.busy.value).toBe(false);
    await submitApprovalPin('9999');
    expect(await request).toEqual({ ticket: 't-1', approver: manager });
    expect(approvalState.open.value).toBe(false);
    expect(core.sent.at(-1)).toEqual({ cmd: 'approve', args: { perm: 'refund', reason: 'إرجاع', pin: '9999' } });
  });

  it('withApproval runs directly when the user holds the permission', async () => {
    appState.permissions.value = ['refund'];
    const action = vi.fn(async (ticket?: string) => ticket ?? 'direct');
    expect(await withApproval('refund', 'إرجاع', action, 'تم الإرجاع')).toBe('direct');
    expect(approvalState.open.value).toBe(false);
    expect(appState.tick.value).toBe(1);
  });

  it('withApproval passes the ticket after approval, and runs nothing when cancelled', async () => {
    core.answer({ approve: () => ({ ok: true, ticket: 't-9', approver: manager }) });
    const action = vi.fn(async (ticket?: string) => ticket);
    const approved = withApproval('refund', 'إرجاع', action, 'تم');
    await submitApprovalPin('9999');
    expect(await approved).toBe('t-9');

    const cancelled = withApproval('refund', 'إرجاع', action, 'تم');
    cancelApproval();
    expect(await cancelled).toBeUndefined();
    expect(action).toHaveBeenCalledTimes(1);
    expect(appState.toasts.value.map((t) => t.text)).toEqual(['تم']);
  });
});
