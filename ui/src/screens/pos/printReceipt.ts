import { printSaleReceipt } from '../../components/printSaleReceipt';
import { PRINT_DELAY_MS } from '../../output/printHtml';
import { focusSearch } from './searchField';

export const REFOCUS_AFTER_PRINT_MS = PRINT_DELAY_MS + 50;

/** The print frame takes the focus for its dialog; the scanner's field gets it back afterwards. */
export async function printReceiptAtCounter(saleId: string): Promise<void> {
  await printSaleReceipt(saleId);
  setTimeout(focusSearch, REFOCUS_AFTER_PRINT_MS);
}
