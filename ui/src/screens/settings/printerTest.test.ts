import { afterEach, describe, expect, it } from 'vitest';
import { NO_PRINTER_MESSAGE } from '../../bridge';
import { resetDeviceSettings } from '../../bridge/devices';
import { installFakeCore, refusal } from '../../bridge/fakeCore';
import { setTransport } from '../../bridge/transport';
import { BROWSER_PRINTER_MESSAGE, printTestPage, testDrawer } from './printerTest';

afterEach(() => {
  setTransport(undefined);
  resetDeviceSettings();
});

describe('the drawer test', () => {
  it('journals the opening before the drawer is kicked, with the saved pin', async () => {
    const core = installFakeCore(
      {
        recordDrawerTest: () => null,
        loadDeviceSettings: () => ({ printer: 'Caisse', drawerPin5: true }),
        open_cash_drawer: () => null,
      },
      'native',
    );
    expect(await testDrawer('Caisse')).toMatchObject({ text: 'تم إرسال أمر فتح الدرج ✓', kind: 'ok', sound: 'ok' });
    expect(core.sent.map((s) => s.cmd)).toEqual(['recordDrawerTest', 'loadDeviceSettings', 'open_cash_drawer']);
    expect(core.sent[2]!.args).toEqual({ printer: 'Caisse', pin5: true });
  });

  it('kicks nothing when the core refuses the entry', async () => {
    const core = installFakeCore({ recordDrawerTest: () => { throw refusal('ليست لديك صلاحية لهذه العملية.', 'forbidden'); } }, 'native');
    expect(await testDrawer('Caisse')).toMatchObject({ text: 'ليست لديك صلاحية لهذه العملية.', kind: 'error' });
    expect(core.names()).toEqual(['recordDrawerTest']);
  });

  it('in the browser still journals, then says the printer is out of reach', async () => {
    const core = installFakeCore({ recordDrawerTest: () => null, loadDeviceSettings: () => ({ printer: 'Caisse' }) });
    expect(await testDrawer('Caisse')).toEqual({ text: BROWSER_PRINTER_MESSAGE, kind: 'info', ms: 4000 });
    expect(core.names()).toContain('recordDrawerTest');
  });
});

describe('the test page', () => {
  it.each([
    ['browser', 'Caisse', { text: BROWSER_PRINTER_MESSAGE, kind: 'info', ms: 4000 }],
    ['native', '  ', { text: NO_PRINTER_MESSAGE, kind: 'error', ms: 5000, sound: 'error' }],
    ['native', 'Gone', { text: 'الطابعة «Gone» غير موجودة في Windows. أعد اختيارها من الإعدادات.', kind: 'error', ms: 6000 }],
    ['native', 'Caisse', { text: 'تم إرسال صفحة الاختبار ✓', kind: 'ok', ms: 3200 }],
  ] as const)('in the %s with printer %j', async (kind, printer, expected) => {
    installFakeCore(
      {
        print_test_page: ({ printer: name }) => {
          if (name === 'Gone') throw refusal('open:1801');
          return 40;
        },
      },
      kind,
    );
    expect(await printTestPage(printer)).toEqual(expected);
  });
});
