// "فاتورة رسمية" of the sale dialog: an invoice made from a counter sale, under a manager's PIN for
// users without `documents`; they get it printed at once, the others see it in the documents screen.

import { call, errorMessage } from '../../bridge';
import type { SaleRow } from '../../bridge/commands';
import { askText } from '../../components/PromptDialog';
import { printHtml } from '../../output/printHtml';
import { actorCan } from '../../state/app';
import { withApproval } from '../../state/approval';
import { openDocument } from '../../state/screens';
import { ERROR_TOAST_MS, toast } from '../../state/toasts';

export const INVOICE_NAME_QUESTION = 'اسم الزبون أو الشركة على الفاتورة:';

/** True when the invoice was made (the sale dialog then closes). */
export async function makeFormalInvoice(sale: SaleRow): Promise<boolean> {
  const name = (sale.customer_name ?? '').trim() || ((await askText(INVOICE_NAME_QUESTION)) ?? '').trim();
  if (!name) return false;
  const phone = (sale.customer_phone ?? '').trim();
  const made = await withApproval(
    'documents',
    'invoiceFromSale',
    { saleId: sale.id, customer: phone ? { name, phone } : { name } },
    'تم إنشاء الفاتورة',
  );
  if (!made) return false;
  if (actorCan('documents')) {
    openDocument('invoice', made.id);
  } else {
    try {
      printHtml(await call('renderDocumentHtml', { documentId: made.id }));
    } catch (e) {
      toast(errorMessage(e), 'error', ERROR_TOAST_MS);
    }
  }
  return true;
}
