// Receipt printer and cash drawer. The raw commands exist only in the native window; in browser
// mode drawer and printer actions are skipped, never reported as failures.

import { BridgeError, call, errorMessage, resultOf } from './client';
import type { DeviceSettings, NativeCommandName, NativeCommandTable } from './commands';
import { transport } from './transport';

export function hasNativeShell(): boolean {
  return transport().kind === 'native';
}

export async function invokeNative<K extends NativeCommandName>(
  command: K,
  args: NativeCommandTable[K]['args'],
): Promise<NativeCommandTable[K]['result']> {
  if (!hasNativeShell()) throw new BridgeError('Error', 'no_shell', 'no_shell');
  return resultOf<NativeCommandTable[K]['result']>(await transport().send(command, args));
}

export async function listPrinters(): Promise<NativeCommandTable['list_printers']['result'] | undefined> {
  if (!hasNativeShell()) return undefined;
  return invokeNative('list_printers', {});
}

export function printRaw(printer: string, bytes: Uint8Array | number[], jobName = 'Qasirola POS'): Promise<number> {
  return invokeNative('print_raw', { printer, data: Array.from(bytes), jobName });
}

export const NO_PRINTER_MESSAGE =
  'لم يتم اختيار طابعة الدرج. اختر طابعة الإيصال من الإعدادات ← الطابعة والدرج.';

/** The Arabic message for a failed printer or drawer command. */
export function printerErrorMessage(error: unknown, printer = ''): string {
  const text = errorMessage(error);
  const [tag = '', code = ''] = text.split(':');
  if (text === 'no_printer' || printer.trim() === '') return NO_PRINTER_MESSAGE;
  if (tag === 'open') {
    if (code === '1801' || code === '2') return `الطابعة «${printer}» غير موجودة في Windows. أعد اختيارها من الإعدادات.`;
    if (code === '5') return `رفض Windows الوصول إلى الطابعة «${printer}».`;
    return `تعذر الاتصال بالطابعة «${printer}» (رمز ${code}).`;
  }
  if (tag === 'startdoc' || tag === 'write') return `تعذر الإرسال إلى الطابعة «${printer}». تأكد أنها مشغلة وموصولة.`;
  return `تعذر فتح الدرج: ${text}`;
}

export interface DrawerResult {
  ok: boolean;
  /** True when nothing should be shown (browser mode). */
  silent: boolean;
  message: string;
}

export async function openCashDrawer(printer: string, pin5 = false): Promise<DrawerResult> {
  if (!hasNativeShell()) return { ok: false, silent: true, message: 'browser' };
  if (printer.trim() === '') return { ok: false, silent: false, message: NO_PRINTER_MESSAGE };
  try {
    await invokeNative('open_cash_drawer', { printer, pin5 });
    return { ok: true, silent: false, message: '' };
  } catch (e) {
    return { ok: false, silent: false, message: printerErrorMessage(e, printer) };
  }
}

// ---- per-machine settings, kept by the core outside the shop's vault ----

function hasTouchScreen(): boolean {
  return typeof navigator !== 'undefined' && (navigator.maxTouchPoints ?? 0) > 0;
}

export function defaultDeviceSettings(): DeviceSettings {
  return { osk: hasTouchScreen(), oskLang: 'ar', oskLarge: false, printer: '', drawerPin5: false, drawerOnCash: true, silentReceipts: true };
}

let live: DeviceSettings | undefined;

/** Keeps the defaults for every field the stored record lacks (or holds with the wrong type). */
function mergeOverDefaults(base: DeviceSettings, stored: Partial<DeviceSettings> | null | undefined): DeviceSettings {
  const merged: DeviceSettings = { ...base };
  if (stored && typeof stored === 'object') {
    for (const key of Object.keys(base) as (keyof DeviceSettings)[]) {
      const value = stored[key];
      if (value !== undefined && value !== null && typeof value === typeof base[key]) {
        (merged as unknown as Record<string, unknown>)[key] = value;
      }
    }
  }
  return merged;
}

export async function loadDeviceSettings(): Promise<DeviceSettings> {
  let stored: Partial<DeviceSettings> | undefined;
  try {
    stored = await call('loadDeviceSettings', { touch: hasTouchScreen() });
  } catch {
    stored = undefined;
  }
  live = mergeOverDefaults(defaultDeviceSettings(), stored);
  return live;
}

/**
 * Applies the changes at once. When the core cannot write them to disk they still hold until the
 * program closes, and the promise rejects with the core's message so the screen can say so.
 */
export async function updateDeviceSettings(changes: Partial<DeviceSettings>): Promise<DeviceSettings> {
  live = mergeOverDefaults(live ?? (await loadDeviceSettings()), changes);
  await call('updateDeviceSettings', { changes, touch: hasTouchScreen() });
  return live;
}

export function currentDeviceSettings(): DeviceSettings | undefined {
  return live;
}

export async function openDrawerNow(): Promise<DrawerResult> {
  const settings = live ?? (await loadDeviceSettings());
  return openCashDrawer(settings.printer, settings.drawerPin5);
}

/** After a cash operation: opens the drawer when the machine asks for it, without waiting. */
export function autoOpenDrawer(report: (message: string) => void): Promise<void> {
  return (async () => {
    const settings = live ?? (await loadDeviceSettings());
    if (!settings.drawerOnCash) return;
    const result = await openDrawerNow();
    if (!result.ok && !result.silent) report(result.message);
  })();
}

/** For tests. */
export function resetDeviceSettings(): void {
  live = undefined;
}
