// The device tab's two buttons: what each does and what it tells the user.

import { call, errorMessage, hasNativeShell, invokeNative, NO_PRINTER_MESSAGE, openDrawerNow, printerErrorMessage } from '../../bridge';

export const BROWSER_PRINTER_MESSAGE = 'في المتصفح لا يمكن الوصول للطابعة: جرّب من برنامج الحاسوب.';

export interface PrinterFeedback {
  text: string;
  kind: 'ok' | 'info' | 'error';
  ms: number;
  sound?: 'ok' | 'error';
}

/** Journals the test opening, then kicks the drawer with the saved printer and pin. */
export async function testDrawer(printer: string): Promise<PrinterFeedback> {
  try {
    await call('recordDrawerTest', { printer });
  } catch (e) {
    return { text: errorMessage(e), kind: 'error', ms: 6000 };
  }
  const result = await openDrawerNow();
  if (result.ok) return { text: 'تم إرسال أمر فتح الدرج ✓', kind: 'ok', ms: 3200, sound: 'ok' };
  if (result.silent) return { text: BROWSER_PRINTER_MESSAGE, kind: 'info', ms: 4000 };
  return { text: result.message, kind: 'error', ms: 6000, sound: 'error' };
}

export async function printTestPage(printer: string): Promise<PrinterFeedback> {
  if (!hasNativeShell()) return { text: BROWSER_PRINTER_MESSAGE, kind: 'info', ms: 4000 };
  if (printer.trim() === '') return { text: NO_PRINTER_MESSAGE, kind: 'error', ms: 5000, sound: 'error' };
  try {
    await invokeNative('print_test_page', { printer });
    return { text: 'تم إرسال صفحة الاختبار ✓', kind: 'ok', ms: 3200 };
  } catch (e) {
    return { text: printerErrorMessage(e, printer), kind: 'error', ms: 6000 };
  }
}
