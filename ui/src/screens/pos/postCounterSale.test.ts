import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PricedCart, SaleRequest } from '../../bridge/commands';
import { installFakeCore, type FakeCore } from '../../bridge/fakeCore';
import { setTransport } from '../../bridge/transport';
import { appState } from '../../state/app';
import { approvalState, cancelApproval, submitApprovalPin } from '../../state/approval';
import { postCounterSale } from './postCounterSale';

const request: SaleRequest = {
  lines: [{ productId: 'p1', qty: 1 }],
  cartDiscount: { type: 'amount', value: 1001 },
  payments: [{ method: 'cash', amount: 8999 }],
};
const priced = (discountNeedsApproval: boolean): PricedCart => ({
  lines: [],
  subtotal: 10000,
  discount: 1001,
  tax: 0,
  total: 8999,
  costTotal: 0,
  discountNeedsApproval,
});
const subject = { perm: 'discount' as const, reason: 'خصم 10,01 DH على 100,00 DH' };
const posted = { id: 's1', number: 7, total: 8999, change: 0, credit: 0 };

let core: FakeCore;

beforeEach(() => {
  appState.actor.value = { id: 'u1', name: 'سلمى', role: 'cashier' };
  appState.toasts.value = [];
  core = installFakeCore({
    postSale: () => posted,
    approvalSubject: () => subject,
    approve: () => ({ ok: true, ticket: 't-1', approver: { id: 'u2', name: 'كريم', role: 'manager' }, ...subject }),
  });
});

afterEach(() => {
  cancelApproval();
  setTransport(undefined);
});

describe('posting at the counter', () => {
  it('posts at once when the core does not flag the discount, whatever its size', async () => {
    expect(await postCounterSale(request, priced(false))).toEqual(posted);
    expect(core.names()).toEqual(['postSale']);
  });

  it('asks a PIN for a flagged discount and posts with the ticket', async () => {
    const result = postCounterSale(request, priced(true));
    await vi.waitFor(() => expect(approvalState.open.value).toBe(true));
    await submitApprovalPin('1234');
    expect(await result).toEqual(posted);
    expect(core.names()).toEqual(['approvalSubject', 'approve', 'postSale']);
    expect(core.sent[2]!.args).toEqual({ ...request, approval: 't-1' });
  });

  it('posts nothing when the PIN is not given', async () => {
    const result = postCounterSale(request, priced(true));
    await vi.waitFor(() => expect(approvalState.open.value).toBe(true));
    cancelApproval();
    expect(await result).toBeUndefined();
    expect(core.names()).toEqual(['approvalSubject']);
  });
});
