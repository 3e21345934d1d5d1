import { call, errorMessage } from '../bridge';
import { printHtml } from '../output/printHtml';
import { ERROR_TOAST_MS, toast } from '../state/toasts';

/** The core builds the receipt; the print dialog of an invisible frame prints it. */
export async function printSaleReceipt(saleId: string): Promise<void> {
  try {
    printHtml(await call('saleReceipt', { saleId }));
  } catch (e) {
    toast(errorMessage(e), 'error', ERROR_TOAST_MS);
  }
}
