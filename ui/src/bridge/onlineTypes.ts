// Records of the website orders imported from the platform and their settlements.

export type { OnlineBalances } from './reportTypes';

export type OnlineOrderState = 'due' | 'payback' | 'settled' | 'reversed' | 'all';

/** One delivery cycle of a platform order, imported as a sale. Money in centimes. */
export interface OnlineOrderRow {
  id: string;
  remote_order_id: number;
  cycle: number;
  sale_id: string;
  sale_number: number | null;
  return_id: string | null;
  delivered_at: string;
  customer_name: string | null;
  customer_phone: string | null;
  city: string | null;
  address: string | null;
  payment: 'cod' | 'paid';
  total: number;
  delivery_fee: number;
  /** Positive: owed by the delivery company; negative: to pay back; 0: settled. */
  balance: number;
  status: 'sold' | 'reversed';
  platform_status: string | null;
  imported_at: string;
  reversed_at: string | null;
  settled_at: string | null;
  /** Number of pieces of the sale. */
  items: number;
}

/** What settling these orders would record. */
export interface OnlineSettlementPreview {
  count: number;
  /** Centimes: the sum of the balances (negative: to pay back). */
  due: number;
  received: number;
  /** Centimes kept by the delivery company, recorded as an expense. */
  fee: number;
  /** A cash session is open. */
  sessionOpen: boolean;
}

export type OnlineSettleMethod = 'cash' | 'transfer';

export interface OnlineSettlement {
  batchId: string;
  balance: number;
  received: number;
  fee: number;
  count: number;
}

/** The website orders a pass imported, reversed, or could not import. */
export interface OnlinePassCounts {
  imported: number;
  reversed: number;
  failed: number;
}
