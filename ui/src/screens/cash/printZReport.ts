import { call, errorMessage } from '../../bridge';
import { printReceiptHtml } from '../../output/printReceiptHtml';
import { ERROR_TOAST_MS, toast } from '../../state/toasts';

/**
 * The core builds the Z report of a closed session as a receipt and names who answers for it: the
 * closing user right after closing, the opener on a reprint. It prints like a sale receipt.
 */
export async function printZReport(sessionId: string, atClosing: boolean): Promise<void> {
  try {
    await printReceiptHtml(await call('zReportHtml', { sessionId, atClosing }), 'zReport');
  } catch (e) {
    toast(errorMessage(e), 'error', ERROR_TOAST_MS);
  }
}
