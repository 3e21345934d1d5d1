import { afterEach, describe, expect, it } from 'vitest';
import type { BridgeReply } from './commands';
import {
  autoOpenDrawer,
  invokeNative,
  loadDeviceSettings,
  NO_PRINTER_MESSAGE,
  openCashDrawer,
  openDrawerNow,
  printerErrorMessage,
  resetDeviceSettings,
} from './devices';
import { setTransport, type Transport } from './transport';

type Handler = (cmd: string, args: any) => BridgeReply<unknown>;

function useTransport(kind: Transport['kind'], handler: Handler) {
  const sent: { cmd: string; args: any }[] = [];
  setTransport({
    kind,
    async send(cmd, args) {
      sent.push({ cmd, args });
      return handler(cmd, args);
    },
    listen: () => () => {},
  });
  return sent;
}

const fail = (message: string): BridgeReply<unknown> => ({ ok: false, error: { name: 'Error', message } });

afterEach(() => {
  setTransport(undefined);
  resetDeviceSettings();
});

describe('printerErrorMessage', () => {
  const P = 'EPSON TM-T20';
  it.each([
    ['no_printer', P, NO_PRINTER_MESSAGE],
    ['open:1801', '   ', NO_PRINTER_MESSAGE],
    ['open:1801', P, `الطابعة «${P}» غير موجودة في Windows. أعد اختيارها من الإعدادات.`],
    ['open:2', P, `الطابعة «${P}» غير موجودة في Windows. أعد اختيارها من الإعدادات.`],
    ['open:5', P, `رفض Windows الوصول إلى الطابعة «${P}».`],
    ['open:1722', P, `تعذر الاتصال بالطابعة «${P}» (رمز 1722).`],
    ['startdoc:87', P, `تعذر الإرسال إلى الطابعة «${P}». تأكد أنها مشغلة وموصولة.`],
    ['write:31', P, `تعذر الإرسال إلى الطابعة «${P}». تأكد أنها مشغلة وموصولة.`],
    ['write:short:3', P, `تعذر الإرسال إلى الطابعة «${P}». تأكد أنها مشغلة وموصولة.`],
    ['thread:panicked', P, 'تعذر فتح الدرج: thread:panicked'],
    ['bad_size', P, 'تعذر فتح الدرج: bad_size'],
  ])('%s with printer %j', (text, printer, expected) => {
    expect(printerErrorMessage(new Error(text), printer)).toBe(expected);
  });

  it('reads plain strings too and defaults to no printer', () => {
    expect(printerErrorMessage('open:5')).toBe(NO_PRINTER_MESSAGE);
  });
});

describe('drawer in browser mode', () => {
  it('is skipped silently and never reaches the core', async () => {
    const sent = useTransport('browser', (cmd) =>
      cmd === 'loadDeviceSettings' ? { ok: true, result: { printer: 'P1', drawerOnCash: true } } : fail('unexpected'),
    );
    expect(await openCashDrawer('P1', true)).toEqual({ ok: false, silent: true, message: 'browser' });
    expect(await openDrawerNow()).toEqual({ ok: false, silent: true, message: 'browser' });
    const reports: string[] = [];
    await autoOpenDrawer((m) => reports.push(m));
    expect(reports).toEqual([]);
    expect(sent.map((s) => s.cmd)).toEqual(['loadDeviceSettings']);
  });

  it('invokeNative fails with no_shell', async () => {
    useTransport('browser', () => fail('unexpected'));
    await expect(invokeNative('list_printers', {})).rejects.toThrow('no_shell');
  });
});

describe('drawer in the native window', () => {
  it('sends the saved printer and pin, and reports failures in Arabic', async () => {
    const sent = useTransport('native', (cmd) => {
      if (cmd === 'loadDeviceSettings') return { ok: true, result: { printer: 'Caisse', drawerPin5: true } };
      if (cmd === 'open_cash_drawer') return fail('open:1801');
      return fail('unexpected');
    });
    const reports: string[] = [];
    await autoOpenDrawer((m) => reports.push(m));
    expect(sent[1]).toEqual({ cmd: 'open_cash_drawer', args: { printer: 'Caisse', pin5: true } });
    expect(reports).toEqual(['الطابعة «Caisse» غير موجودة في Windows. أعد اختيارها من الإعدادات.']);
  });

  it('refuses a blank printer before calling the host', async () => {
    const sent = useTransport('native', () => ({ ok: true, result: null }));
    expect(await openCashDrawer('  ')).toEqual({ ok: false, silent: false, message: NO_PRINTER_MESSAGE });
    expect(sent).toEqual([]);
  });

  it('does nothing automatically when drawerOnCash is off', async () => {
    const sent = useTransport('native', (cmd) =>
      cmd === 'loadDeviceSettings' ? { ok: true, result: { printer: 'Caisse', drawerOnCash: false } } : { ok: true, result: null },
    );
    const reports: string[] = [];
    await autoOpenDrawer((m) => reports.push(m));
    expect(sent.map((s) => s.cmd)).toEqual(['loadDeviceSettings']);
    expect(reports).toEqual([]);
  });

  it('a stored record holding only the printer keeps every other default', async () => {
    useTransport('native', () => ({ ok: true, result: { printer: 'X', oskLang: 42 } }));
    expect(await loadDeviceSettings()).toEqual({
      osk: false,
      oskLang: 'ar',
      oskLarge: false,
      printer: 'X',
      drawerPin5: false,
      drawerOnCash: true,
    });
  });
});
