import { call, errorMessage } from '../bridge';
import { printReceiptHtml } from '../output/printReceiptHtml';
import { ERROR_TOAST_MS, toast } from '../state/toasts';

/** The core builds the receipt; it prints straight to the receipt printer or through the dialog. */
export async function printSaleReceipt(saleId: string): Promise<void> {
  try {
    await printReceiptHtml(await call('saleReceipt', { saleId }), 'receipt');
  } catch (e) {
    toast(errorMessage(e), 'error', ERROR_TOAST_MS);
  }
}
