import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SaleRow } from '../../bridge/commands';
import { installFakeCore, type FakeCore } from '../../bridge/fakeCore';
import { setTransport } from '../../bridge/transport';
import { appState } from '../../state/app';
import { approvalState, cancelApproval, submitApprovalPin } from '../../state/approval';
import { makeFormalInvoice } from './formalInvoice';

const asked = vi.hoisted(() => ({ answer: null as string | null, questions: [] as string[] }));
vi.mock('../../components/PromptDialog', () => ({
  askText: async (question: string) => {
    asked.questions.push(question);
    return asked.answer;
  },
}));
const printed = vi.hoisted(() => [] as string[]);
vi.mock('../../output/printHtml', () => ({ printHtml: (html: string) => printed.push(html) }));

const sale = (extra: Partial<SaleRow> = {}) => ({ id: 's-12', number: 12, customer_name: null, customer_phone: null, ...extra }) as SaleRow;
const subject = { perm: 'documents' as const, reason: 'فاتورة رسمية للبيع #12' };

let core: FakeCore;

beforeEach(() => {
  asked.answer = null;
  asked.questions = [];
  printed.length = 0;
  appState.actor.value = { id: 'u1', name: 'سلمى', role: 'owner' };
  appState.permissions.value = ['sell', 'documents'];
  appState.screen.value = 'sales';
  appState.docFocus.value = null;
  appState.toasts.value = [];
  core = installFakeCore({
    invoiceFromSale: () => ({ id: 'd-1' }),
    renderDocumentHtml: () => '<html>FAC-2026-0001</html>',
    approvalSubject: () => subject,
    approve: () => ({ ok: true, ticket: 't-1', approver: { id: 'u2', name: 'كريم', role: 'manager' }, ...subject }),
  });
});

afterEach(() => {
  cancelApproval();
  setTransport(undefined);
});

describe('a formal invoice from a sale', () => {
  it("uses the sale's customer and shows the invoice to a user who may handle documents", async () => {
    expect(await makeFormalInvoice(sale({ customer_name: ' Atlas SARL ', customer_phone: '0612345678' }))).toBe(true);
    expect(asked.questions).toEqual([]);
    expect(core.sent).toEqual([
      { cmd: 'invoiceFromSale', args: { saleId: 's-12', customer: { name: 'Atlas SARL', phone: '0612345678' } } },
    ]);
    expect(appState.screen.value).toBe('documents');
    expect(appState.docFocus.value).toEqual({ type: 'invoice', id: 'd-1' });
    expect(appState.toasts.value.map((t) => t.text)).toEqual(['تم إنشاء الفاتورة']);
  });

  it('asks for the name when the sale has none and stops on an empty answer', async () => {
    asked.answer = '   ';
    expect(await makeFormalInvoice(sale())).toBe(false);
    expect(asked.questions).toEqual(['اسم الزبون أو الشركة على الفاتورة:']);
    expect(core.sent).toEqual([]);

    asked.answer = ' Société Atlas ';
    expect(await makeFormalInvoice(sale())).toBe(true);
    expect(core.sent.at(-1)).toEqual({ cmd: 'invoiceFromSale', args: { saleId: 's-12', customer: { name: 'Société Atlas' } } });
  });

  it("prints at once for a cashier, after a manager's PIN, and leaves the screen as it is", async () => {
    appState.actor.value = { id: 'u1', name: 'سلمى', role: 'cashier' };
    appState.permissions.value = ['sell'];
    const made = makeFormalInvoice(sale({ customer_name: 'Atlas' }));
    await vi.waitFor(() => expect(approvalState.open.value).toBe(true));
    expect(approvalState.reason.value).toBe('فاتورة رسمية للبيع #12');
    await submitApprovalPin('7777');
    expect(await made).toBe(true);
    expect(core.names()).toEqual(['approvalSubject', 'approve', 'invoiceFromSale', 'renderDocumentHtml']);
    expect(core.sent[2]!.args).toEqual({ saleId: 's-12', customer: { name: 'Atlas' }, approval: 't-1' });
    expect(core.sent[3]!.args).toEqual({ documentId: 'd-1' });
    expect(printed).toEqual(['<html>FAC-2026-0001</html>']);
    expect(appState.screen.value).toBe('sales');
  });

  it('makes nothing when the PIN is not given', async () => {
    appState.permissions.value = ['sell'];
    const made = makeFormalInvoice(sale({ customer_name: 'Atlas' }));
    await vi.waitFor(() => expect(approvalState.open.value).toBe(true));
    cancelApproval();
    expect(await made).toBe(false);
    expect(core.names()).toEqual(['approvalSubject']);
    expect(printed).toEqual([]);
  });
});
