// Records of the quotes and invoices commands. Money in centimes, rates in basis points; absent
// optional texts are "" (never null).

export type DocumentType = 'quote' | 'invoice';

export type DocumentStatus = 'draft' | 'sent' | 'accepted' | 'rejected' | 'invoiced' | 'issued' | 'paid' | 'cancelled';

export type DocumentTemplate = 'modern' | 'classic' | 'elegant';

export type DocumentLang = 'fr' | 'ar';

export type DocumentPaymentMethod = 'cash' | 'card' | 'transfer';

/** The columns of `documents`, as stored. */
export interface DocumentRow {
  id: string;
  type: DocumentType;
  year: number;
  number: number;
  /** "FAC-2026-0001", "DEV-2026-0001". */
  ref: string;
  status: DocumentStatus;
  customer_id: string;
  customer_name: string;
  customer_phone: string;
  customer_address: string;
  customer_ice: string;
  /** yyyy-mm-dd. */
  issue_date: string;
  /** Invoices: payment due date; quotes: valid-until date. */
  due_date: string;
  /** Total without tax, after discounts. */
  subtotal: number;
  discount: number;
  tax: number;
  total: number;
  /** 0, or `total` once the invoice is paid. */
  paid: number;
  prices_include_tax: 0 | 1;
  notes: string;
  terms: string;
  /** "" for the shop's default. */
  template: DocumentTemplate | '';
  source_doc_id: string;
  sale_id: string;
  source: 'counter' | 'whatsapp';
  user_id: string;
  created_at: string;
  updated_at: string;
}

/** The columns of `document_lines`, as stored. */
export interface DocumentLineRow {
  id: string;
  position: number;
  product_id: string;
  name: string;
  description: string;
  unit: string;
  /** Quantity × 1000. */
  qty_milli: number;
  unit_price: number;
  discount_bp: number;
  tax_rate: number;
  tax: number;
  total: number;
}

/** A line as the editor sends it. */
export interface DocumentLineInput {
  productId?: string;
  name: string;
  description?: string;
  unit?: string;
  /** The decimal text as typed ("1,5", "0.0004"), read exactly by the core, or a number. */
  qty: string | number;
  /** Whole centimes ≥ 0. */
  unitPrice: number;
  /** Whole basis points; the core keeps it within 0..10000. */
  discountBp?: number;
  /** Whole basis points ≥ 0. */
  taxRate?: number;
}

export interface DocumentInput {
  type: DocumentType;
  customerId?: string;
  customerName: string;
  customerPhone?: string;
  customerAddress?: string;
  customerIce?: string;
  /** yyyy-mm-dd. */
  issueDate?: string;
  dueDate?: string;
  notes?: string;
  terms?: string;
  template?: DocumentTemplate | '';
  source?: 'counter' | 'whatsapp';
  lines: DocumentLineInput[];
}

export interface DocumentDetail {
  document: DocumentRow;
  /** By position. */
  lines: DocumentLineRow[];
}

export interface DocumentQuery {
  type: DocumentType;
  status?: DocumentStatus;
  /** Part of the reference, the customer's name or phone. */
  search?: string;
  /** Default 500, clamped to 1..2000. */
  limit?: number;
}

/** Over the documents of one type and year that are not cancelled. */
export interface DocumentYearTotals {
  count: number;
  total: number;
  paid: number;
  unpaid: number;
}

/** One line's figures, `position` counting the lines sent from 1. */
export interface DocumentLineTotals {
  position: number;
  qtyMilli: number;
  gross: number;
  discount: number;
  discountBp: number;
  taxRate: number;
  tax: number;
  total: number;
  net: number;
}

export interface DocumentTotals {
  lines: DocumentLineTotals[];
  discount: number;
  tax: number;
  total: number;
  subtotal: number;
  pricesIncludeTax: boolean;
}

/** The customer printed on an invoice made from a counter sale. */
export interface InvoiceCustomer {
  name: string;
  phone?: string;
  address?: string;
  ice?: string;
}
