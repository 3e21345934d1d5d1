import { afterEach, describe, expect, it, vi } from 'vitest';
import { refusal, installFakeCore, type FakeHandlers } from '../bridge/fakeCore';
import { resetDeviceSettings } from '../bridge/devices';
import { setTransport } from '../bridge/transport';
import { appState } from '../state/app';
import { printReceiptHtml } from './printReceiptHtml';

const dialogs: string[] = [];
vi.mock('./printHtml', () => ({ printHtml: (html: string) => dialogs.push(html) }));

const RECEIPT = '<html dir="rtl"><body>شكراً لزيارتكم</body></html>';

afterEach(() => {
  setTransport(undefined);
  resetDeviceSettings();
  dialogs.length = 0;
  appState.toasts.value = [];
});

describe('printReceiptHtml', () => {
  it('keeps the dialog in the browser without asking the core to arm', async () => {
    const core = installFakeCore({ armSilentPrint: () => true });
    await printReceiptHtml(RECEIPT, 'receipt');
    expect(dialogs).toEqual([RECEIPT]);
    expect(core.names()).toEqual([]);
  });

  it('in the window sends an armed receipt to the printer, Arabic intact, without the dialog', async () => {
    const core = installFakeCore({ armSilentPrint: () => true, print_silently: () => true }, 'native');
    await printReceiptHtml(RECEIPT, 'zReport');
    expect(dialogs).toEqual([]);
    expect(core.sent).toEqual([
      { cmd: 'armSilentPrint', args: { kind: 'zReport' } },
      { cmd: 'print_silently', args: { html: RECEIPT } },
    ]);
  });

  it.each([
    ['the core declines (no printer, setting off)', { armSilentPrint: () => false }],
    ['arming fails', { armSilentPrint: (): boolean => { throw refusal('سجّل الدخول أولاً.'); } }],
    ['the arming lapsed', { armSilentPrint: () => true, print_silently: (): boolean => { throw refusal('not_armed', 'printer'); } }],
  ] satisfies [string, FakeHandlers][])('falls back to the dialog when %s', async (_, handlers) => {
    installFakeCore(handlers, 'native');
    await printReceiptHtml(RECEIPT, 'receipt');
    expect(dialogs).toEqual([RECEIPT]);
    expect(appState.toasts.value).toEqual([]);
  });

  it('tells in Arabic when the printer is gone, and opens no dialog', async () => {
    installFakeCore(
      {
        armSilentPrint: () => true,
        loadDeviceSettings: () => ({ printer: 'TM-T20' }),
        print_silently: () => { throw refusal('open:1801', 'printer'); },
      },
      'native',
    );
    await printReceiptHtml(RECEIPT, 'receipt');
    expect(dialogs).toEqual([]);
    expect(appState.toasts.value.map((t) => [t.kind, t.text])).toEqual([
      ['error', 'الطابعة «TM-T20» غير موجودة في Windows. أعد اختيارها من الإعدادات.'],
    ]);
  });

  it('prints nothing for an empty document', async () => {
    const core = installFakeCore({ armSilentPrint: () => true }, 'native');
    await printReceiptHtml('', 'receipt');
    expect(dialogs).toEqual([]);
    expect(core.names()).toEqual([]);
  });
});
