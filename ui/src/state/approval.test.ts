import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApprovalSubject } from '../bridge/commands';
import { installFakeCore, refusal, type FakeCore } from '../bridge/fakeCore';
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

const drawer: ApprovalSubject = { perm: 'cash_moves', reason: 'فتح الدرج يدوياً' };
const refund: ApprovalSubject = { perm: 'refund', reason: 'إرجاع من الفاتورة #12' };
const returnArgs = { saleId: 's-12', lines: [], method: 'cash' as const, restock: true };
const posted = { id: 'r-1', number: 1, total: 0 };

describe('approval', () => {
  beforeEach(() => {
    core.answer({ approvalSubject: ({ cmd }) => (cmd === 'postReturn' ? refund : drawer) });
  });

  it('shows what the core says is approved, and a new request answers the pending one with nothing', async () => {
    const first = requestApproval('postReturn', returnArgs);
    await vi.waitFor(() => expect(approvalState.open.value).toBe(true));
    expect(approvalState.reason.value).toBe('إرجاع من الفاتورة #12');
    const second = requestApproval('recordDrawerOpen', {});
    expect(await first).toBeUndefined();
    await vi.waitFor(() => expect(approvalState.perm.value).toBe('cash_moves'));
    cancelApproval();
    expect(await second).toBeUndefined();
    expect(approvalState.open.value).toBe(false);
  });

  it('a call the core refuses asks nobody for a PIN and shows the refusal', async () => {
    core.answer({
      approvalSubject: () => {
        throw refusal('الفاتورة غير موجودة.', 'invalid');
      },
    });
    expect(await requestApproval('postReturn', returnArgs)).toBeUndefined();
    expect(approvalState.open.value).toBe(false);
    expect(appState.toasts.value.map((t) => t.text)).toEqual(['الفاتورة غير موجودة.']);
  });

  it('a refused PIN keeps the dialog open with the core message; a good one yields the ticket for that call', async () => {
    const request = requestApproval('postReturn', returnArgs);
    core.answer({
      approve: ({ pin }) =>
        pin === '9999'
          ? { ok: true, ticket: 't-1', approver: manager, ...refund }
          : { ok: false, waitMs: 0, message: 'رقم سري غير صحيح' },
    });
    await vi.waitFor(() => expect(approvalState.open.value).toBe(true));
    await submitApprovalPin('1111');
    expect(approvalState.open.value).toBe(true);
    expect(approvalState.error.value).toBe('رقم سري غير صحيح');
    expect(approvalState.busy.value).toBe(false);
    await submitApprovalPin('9999');
    expect(await request).toEqual({ ticket: 't-1', approver: manager });
    expect(approvalState.open.value).toBe(false);
    expect(core.sent.at(-1)).toEqual({ cmd: 'approve', args: { cmd: 'postReturn', args: returnArgs, pin: '9999' } });
  });

  it('withApproval runs directly when the user holds the permission', async () => {
    appState.permissions.value = ['refund'];
    core.answer({ postReturn: () => posted });
    expect(await withApproval('refund', 'postReturn', returnArgs, 'تم الإرجاع')).toEqual(posted);
    expect(core.sent.at(-1)).toEqual({ cmd: 'postReturn', args: returnArgs });
    expect(approvalState.open.value).toBe(false);
    expect(appState.tick.value).toBe(1);
  });

  it('withApproval sends the ticket with the approved arguments, and runs nothing when cancelled', async () => {
    core.answer({
      approve: () => ({ ok: true, ticket: 't-9', approver: manager, ...refund }),
      postReturn: () => posted,
    });
    const approved = withApproval('refund', 'postReturn', returnArgs, 'تم');
    await vi.waitFor(() => expect(approvalState.open.value).toBe(true));
    await submitApprovalPin('9999');
    expect(await approved).toEqual(posted);
    expect(core.sent.at(-1)).toEqual({ cmd: 'postReturn', args: { ...returnArgs, approval: 't-9' } });

    const cancelled = withApproval('refund', 'postReturn', returnArgs, 'تم');
    await vi.waitFor(() => expect(approvalState.open.value).toBe(true));
    cancelApproval();
    expect(await cancelled).toBeUndefined();
    expect(core.names().filter((name) => name === 'postReturn')).toHaveLength(1);
    expect(appState.toasts.value.map((t) => t.text)).toEqual(['تم']);
  });
});
