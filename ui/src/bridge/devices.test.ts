import { afterEach, describe, expect, it } from 'vitest';
import {
  autoOpenDrawer,
  invokeNative,
  loadDeviceSettings,
  NO_PRINTER_MESSAGE,
  openCashDrawer,
  openDrawerNow,
  printerErrorMessage,
  resetDeviceSettings,
  currentDeviceSettings,
  updateDeviceSettings,
} from './devices';
import { refusal, installFakeCore } from './fakeCore';
import { setTransport } from './transport';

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
    const core = installFakeCore({ loadDeviceSettings: () => ({ printer: 'P1', drawerOnCash: true }) });
    expect(await openCashDrawer('P1', true)).toEqual({ ok: false, silent: true, message: 'browser' });
    expect(await openDrawerNow()).toEqual({ ok: false, silent: true, message: 'browser' });
    const reports: string[] = [];
    await autoOpenDrawer((m) => reports.push(m));
    expect(reports).toEqual([]);
    expect(core.names()).toEqual(['loadDeviceSettings']);
  });

  it('invokeNative fails with no_shell', async () => {
    installFakeCore({ list_printers: () => ({ printers: ['P1'], default: 'P1' }) });
    await expect(invokeNative('list_printers', {})).rejects.toThrow('no_shell');
  });
});

describe('drawer in the native window', () => {
  it('sends the saved printer and pin, and reports failures in Arabic', async () => {
    const core = installFakeCore(
      {
        loadDeviceSettings: () => ({ printer: 'Caisse', drawerPin5: true }),
        open_cash_drawer: () => {
          throw refusal('open:1801');
        },
      },
      'native',
    );
    const reports: string[] = [];
    await autoOpenDrawer((m) => reports.push(m));
    expect(core.sent[1]).toEqual({ cmd: 'open_cash_drawer', args: { printer: 'Caisse', pin5: true } });
    expect(reports).toEqual(['الطابعة «Caisse» غير موجودة في Windows. أعد اختيارها من الإعدادات.']);
  });

  it('refuses a blank printer before calling the host', async () => {
    const core = installFakeCore({ open_cash_drawer: () => null }, 'native');
    expect(await openCashDrawer('  ')).toEqual({ ok: false, silent: false, message: NO_PRINTER_MESSAGE });
    expect(core.sent).toEqual([]);
  });

  it('does nothing automatically when drawerOnCash is off', async () => {
    const core = installFakeCore(
      { loadDeviceSettings: () => ({ printer: 'Caisse', drawerOnCash: false }), open_cash_drawer: () => null },
      'native',
    );
    const reports: string[] = [];
    await autoOpenDrawer((m) => reports.push(m));
    expect(core.names()).toEqual(['loadDeviceSettings']);
    expect(reports).toEqual([]);
  });

  it('a stored record holding only the printer keeps every other default', async () => {
    // A record written by hand or by an older version: the wrong type is the point.
    installFakeCore({ loadDeviceSettings: () => ({ printer: 'X', oskLang: 42 as never }) }, 'native');
    expect(await loadDeviceSettings()).toEqual({
      osk: false,
      oskLang: 'ar',
      oskLarge: false,
      printer: 'X',
      drawerPin5: false,
      drawerOnCash: true,
      silentReceipts: true,
    });
  });
});

describe('changing the device settings', () => {
  it('keeps a change the core could not write, and says why', async () => {
    const message = 'تعذر حفظ إعدادات هذا الجهاز على القرص. تبقى التغييرات سارية حتى إغلاق البرنامج.';
    installFakeCore({
      loadDeviceSettings: () => ({}),
      updateDeviceSettings: () => {
        throw refusal(message, 'storage');
      },
    });
    await expect(updateDeviceSettings({ printer: 'Caisse' })).rejects.toThrow(message);
    expect(currentDeviceSettings()?.printer).toBe('Caisse');
  });
});
