import { call, currentDeviceSettings, errorMessage, hasNativeShell, invokeNative, loadDeviceSettings, printerErrorMessage } from '../bridge';
import type { SilentPrintKind } from '../bridge/commands';
import { ERROR_TOAST_MS, toast } from '../state/toasts';
import { printHtml } from './printHtml';

async function armSilentPrint(kind: SilentPrintKind): Promise<boolean> {
  try {
    return await call('armSilentPrint', { kind });
  } catch {
    return false;
  }
}

/**
 * A receipt or a Z report. In the window, with a receipt printer chosen and silent receipts on, it
 * goes straight to that printer; otherwise (and in the browser) through the print dialog.
 */
export async function printReceiptHtml(html: string, kind: SilentPrintKind): Promise<void> {
  if (!html) return;
  if (hasNativeShell() && (await armSilentPrint(kind))) {
    try {
      await invokeNative('print_silently', { html });
      return;
    } catch (e) {
      // The arming lapsed before the document got there: the dialog still prints it.
      if (errorMessage(e) !== 'not_armed') {
        const printer = (currentDeviceSettings() ?? (await loadDeviceSettings())).printer;
        toast(printerErrorMessage(e, printer), 'error', ERROR_TOAST_MS);
        return;
      }
    }
  }
  printHtml(html);
}
