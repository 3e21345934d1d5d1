import type { DirectPaymentMethod } from '../../bridge/commands';
import type { ReceivingLine } from './receivingModel';

/** The goods receipt being filled on the stock screen; it survives a look at the other tabs. */
export interface Receipt {
  /** Empty: no supplier, paid in full. */
  supplierId: string;
  reference: string;
  method: DirectPaymentMethod;
  /** As typed; empty means the whole total. */
  paid: string;
  lines: ReceivingLine[];
}

export const EMPTY_RECEIPT: Receipt = { supplierId: '', reference: '', method: 'cash', paid: '', lines: [] };

/** After posting the supplier and the method stay chosen for the next delivery. */
export function afterPosting(receipt: Receipt): Receipt {
  return { ...receipt, reference: '', paid: '', lines: [] };
}
