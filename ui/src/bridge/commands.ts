// The commands of the core, with their arguments and results. Every call from the screens goes
// through `call` (client.ts), which is typed from this one table.
//
// Cost fields (`cost`, `unit_cost`, `unitCost`, `cost_total`, `costTotal`, `costValue`,
// `lastPurchaseCost`) are left out of every answer to a user without `view_costs`; screens read
// them only behind that permission.

import type {
  DocumentDetail,
  DocumentInput,
  DocumentLineInput,
  DocumentLang,
  DocumentPaymentMethod,
  DocumentQuery,
  DocumentRow,
  DocumentStatus,
  DocumentTemplate,
  DocumentTotals,
  DocumentType,
  DocumentYearTotals,
  InvoiceCustomer,
} from './documentTypes';
import type {
  DayRow,
  OnlineBalances,
  PeriodRange,
  ReportPeriodArgs,
  ReportPeriodName,
  SalesSummary,
  SellerRow,
  TopProductRow,
} from './reportTypes';
import type {
  OnlineOrderRow,
  OnlineOrderState,
  OnlinePassCounts,
  OnlineSettlement,
  OnlineSettlementPreview,
  OnlineSettleMethod,
} from './onlineTypes';
import type { WaConnectAnswer, WaContactRole, WaOverview, WaState } from './whatsappTypes';
import type { CitiesRecord, ConflictRow, RemotePassCounts, SyncStatus } from './syncTypes';

export type Role = 'owner' | 'manager' | 'cashier';

export type Permission =
  | 'sell'
  | 'discount'
  | 'refund'
  | 'cash_moves'
  | 'view_costs'
  | 'reports'
  | 'products'
  | 'stock'
  | 'purchases'
  | 'expenses'
  | 'customers'
  | 'suppliers'
  | 'users'
  | 'settings'
  | 'sync'
  | 'documents'
  | 'cash_book'
  | 'whatsapp'
  | 'backup';

export type Phase = 'boot' | 'setup' | 'locked' | 'ready' | 'error';

export interface Actor {
  id: string;
  name: string;
  role: Role;
}

export interface AppSnapshot {
  phase: Phase;
  error: string;
  actor: Actor | null;
  storeName: string;
  version: string;
  permissions: Permission[];
  lastError: string | null;
  lastSavedAt: string | null;
  nativeShell: boolean;
  /** The screen the core opened with the session ("settings" after setup, "pos" after sign-in). */
  screen?: string;
}

/** A refused PIN: `waitMs` > 0 while the lock-out runs; `message` is ready to show. */
export interface PinRefusal {
  ok: false;
  waitMs: number;
  message: string;
}

export type SignInResult = { ok: true; snapshot: AppSnapshot } | PinRefusal;

/** What a manager is asked to approve, in the core's words: the ticket is bound to it. */
export interface ApprovalSubject {
  perm: Permission;
  /** Empty when the command has none. */
  reason: string;
}

export type ApproveResult = ({ ok: true; ticket: string; approver: Actor } & ApprovalSubject) | PinRefusal;

/** A warning about the second backup place, worded by the core. */
export interface SecondPlaceWarning {
  code: 'missing' | 'full' | 'not_writable' | 'failed' | 'stale' | 'never';
  message: string;
}

/** The second backup place of this machine and what reached it. */
export interface SecondPlaceStatus {
  /** Empty when none is chosen. */
  folder: string;
  lastCopyAt: string | null;
  lastCopyName: string | null;
  /** A copy waits or runs. */
  copying: boolean;
  warnings: SecondPlaceWarning[];
}

export interface BackupFile {
  name: string;
  /** The file's bytes as base64. */
  data: string;
}

export interface JournalCheck {
  ok: boolean;
  entries: number;
  brokenAt?: number;
  reason?: 'chain' | 'hash' | 'sale_modified' | string;
}

export interface UserRow {
  id: string;
  name: string;
  role: Role;
  active: number;
  created_at: string;
}

/** The documents that may print without the dialog; everything else always shows it. */
export type SilentPrintKind = 'receipt' | 'zReport';

export interface DeviceSettings {
  osk: boolean;
  oskLang: 'ar' | 'fr';
  oskLarge: boolean;
  printer: string;
  drawerPin5: boolean;
  drawerOnCash: boolean;
  /** In the window, receipts and Z reports go to `printer` without the print dialog. */
  silentReceipts: boolean;
}

export interface CategoryRow {
  id: string;
  name: string;
  /** "#rrggbb" or empty/null. */
  color: string | null;
  sort: number;
  remote_id: number | null;
  active: number;
}

export type ProductOrigin = 'local' | 'platform';

/** A product's columns. Money in centimes, rates in basis points, flags 0/1. */
export interface ProductRow {
  id: string;
  remote_id: number | null;
  origin: ProductOrigin;
  name: string;
  sku: string | null;
  barcode: string | null;
  category_id: string | null;
  price: number;
  cost: number;
  tax_rate: number;
  track_stock: number;
  unit: string;
  image: string | null;
  favorite: number;
  low_stock: number;
  active: number;
  sellable: number;
  created_at: string;
  updated_at: string;
}

/** A row of `listProducts`: the product with its stock figures. */
export interface ProductListRow extends ProductRow {
  /** null when the product does not track stock. */
  qty: number | null;
  remote_reserved: number;
  category_name: string | null;
  category_color: string | null;
  variant_count: number;
}

export type ProductSort = 'recent' | 'old' | 'name';

export interface ProductFilter {
  includeInactive?: boolean;
  id?: string;
  categoryId?: string;
  favorites?: boolean;
  /** Name or SKU contains it, or a product or variant barcode equals it. */
  search?: string;
  lowStock?: boolean;
  /** Only products that track stock (the stock screen's lists). */
  trackedOnly?: boolean;
  /** `recent`, `old`; anything else: favourites first, then by name. */
  sort?: ProductSort | string;
  /** Default 2000, clamped to 1..5000. */
  limit?: number;
}

export interface ProductInput {
  /** Absent for a new product. */
  id?: string;
  name: string;
  sku?: string | null;
  barcode?: string | null;
  categoryId?: string | null;
  price: number;
  /** Each of these left out keeps the stored value (or the default for a new product). */
  cost?: number;
  taxRate?: number;
  trackStock?: boolean;
  unit?: string;
  /** An explicit null clears the picture. */
  image?: string | null;
  favorite?: boolean;
  lowStock?: number;
  sellable?: boolean;
  /** New products only: recorded as an opening movement when not 0. */
  openingQty?: number;
}

export type VariantKind = 'color' | 'size';

export interface VariantRow {
  id: string;
  product_id: string;
  kind: VariantKind;
  remote_id: number | null;
  name: string;
  price_delta: number;
  barcode: string | null;
  track_stock: number;
  active: number;
}

/** A row of `listVariants`: `qty` is null when the variant does not track stock. */
export interface VariantListRow extends VariantRow {
  qty: number | null;
}

export interface VariantInput {
  id?: string;
  productId: string;
  kind: VariantKind;
  name: string;
  priceDelta?: number;
  barcode?: string | null;
  trackStock?: boolean;
  openingQty?: number;
}

export interface LabelRequest {
  productId: string;
  variantId?: string | null;
}

/** What a barcode label shows: the name (with the variant's), the price in centimes, the code. */
export interface LabelItem {
  productId: string;
  variantId: string | null;
  name: string;
  price: number;
  barcode: string;
  /** null when the item does not track stock. */
  qty: number | null;
}

export interface CodeMatch {
  product: ProductRow;
  variant: VariantRow | null;
}

export type MovementKind = 'opening' | 'sale' | 'return' | 'purchase' | 'adjustment' | 'damage' | 'stocktake';
export type SyncState = 'local' | 'pending' | 'synced';

export interface MovementRow {
  id: string;
  item_key: string;
  product_id: string;
  variant_id: string | null;
  delta: number;
  kind: MovementKind | string;
  ref_type: string | null;
  ref_id: string | null;
  unit_cost: number;
  note: string | null;
  user_id: string | null;
  created_at: string;
  sync_state: SyncState;
  synced_at: string | null;
}

export interface MovementListRow extends MovementRow {
  product_name: string | null;
  variant_name: string | null;
  user_name: string | null;
}

export interface StockCardItem {
  item_key: string;
  variant_id: string | null;
  /** The variant's name, or "المنتج" for the product's own item. */
  label: string;
  qty: number;
  remote_reserved: number;
}

export interface StockCardPurchase {
  purchase_id: string;
  number: number;
  created_at: string;
  supplier_name: string | null;
  variant_name: string | null;
  qty: number;
  unit_cost: number;
  total: number;
}

export interface StockCard {
  product: Pick<ProductRow, 'id' | 'name' | 'origin' | 'price' | 'cost' | 'track_stock' | 'barcode'>;
  items: StockCardItem[];
  /** The product item's movements, newest first; `balance_after` is null for platform products. */
  movements: (MovementRow & { balance_after: number | null })[];
  purchases: StockCardPurchase[];
  lastPurchaseCost: number | null;
  totals: { purchasedQty: number; soldQty: number; returnedQty: number; adjustedQty: number };
}

export interface StockValue {
  items: number;
  units: number;
  costValue: number;
  retailValue: number;
}

export interface LowStockRow {
  id: string;
  name: string;
  qty: number;
  low_stock: number;
}

export interface StocktakeCount {
  productId: string;
  variantId?: string | null;
  counted: number;
}

export type AttachmentRefType = 'cash_move' | 'expense' | 'product' | 'document';

export interface AttachmentRow {
  id: string;
  ref_type: AttachmentRefType | string;
  ref_id: string;
  mime: 'image/jpeg' | 'image/png' | 'image/webp';
  /** The image bytes as base64, without the "data:" prefix. */
  data: string;
  width: number | null;
  height: number | null;
  bytes: number;
  note: string | null;
  source: 'counter' | 'whatsapp' | string;
  user_id: string | null;
  created_at: string;
}

// ---- Selling: cart pricing, sale posting, returns, sales history, receipts ----

/** A counter payment method; `cod` only occurs on imported website orders. */
export type SaleMethod = 'cash' | 'card' | 'transfer' | 'credit';

export interface CartLine {
  productId: string;
  colorId?: string | null;
  sizeId?: string | null;
  /** Whole units, 1..100000. */
  qty: number;
  /** Centimes, 0..gross; 0 when absent. */
  lineDiscount?: number;
}

/** `percent`: `value` in basis points (capped at 10000); anything else: `value` in centimes. */
export interface CartDiscount {
  type: 'percent' | 'amount';
  value: number;
}

export interface PricedLine {
  productId: string;
  colorId: string | null;
  sizeId: string | null;
  /** Product name, then colour, then size, joined by " · ". */
  name: string;
  qty: number;
  unitPrice: number;
  unitCost: number;
  gross: number;
  lineDiscount: number;
  /** This line's share of the cart discount. */
  cartDiscount: number;
  taxRate: number;
  tax: number;
  total: number;
  /** `gross` less the line's own discount: the amount the ticket shows beside the line. */
  amount: number;
}

export interface PricedCart {
  lines: PricedLine[];
  subtotal: number;
  /** Line discounts plus the cart discount. */
  discount: number;
  tax: number;
  total: number;
  costTotal: number;
  /** The signed-in user may not give this discount without a manager's PIN. */
  discountNeedsApproval: boolean;
}

export interface SalePaymentInput {
  method: SaleMethod;
  /** Centimes ≥ 0; for cash what was handed over (change included). Several of one method add up. */
  amount: number;
}

export interface SaleRequest {
  lines: CartLine[];
  cartDiscount?: CartDiscount | null;
  payments: SalePaymentInput[];
  customerId?: string | null;
  /** Free text for a customer outside the list; ignored when `customerId` is given. */
  customerName?: string | null;
  customerPhone?: string | null;
  note?: string | null;
}

export interface PostedSale {
  id: string;
  number: number;
  total: number;
  /** Cash to hand back. */
  change: number;
  credit: number;
}

export interface ReturnRequest {
  saleId: string;
  /** Lines with qty 0 are ignored. */
  lines: { saleLineId: string; qty: number }[];
  method: SaleMethod;
  restock: boolean;
  reason?: string | null;
}

export interface PostedReturn {
  id: string;
  number: number;
  total: number;
}

/** What a return would refund, line by line, before it is posted. */
export interface PricedReturn {
  total: number;
  /** The lines with a quantity above 0, in request order. */
  lines: { saleLineId: string; qty: number; amount: number }[];
}

export type SaleStatus = 'completed' | 'partially_refunded' | 'refunded';
export type SaleChannel = 'shop' | 'online';

/** Every column of `sales` plus the seller's name. */
export interface SaleRow {
  id: string;
  number: number;
  created_at: string;
  user_id: string;
  session_id: string | null;
  customer_id: string | null;
  customer_name: string | null;
  customer_phone: string | null;
  subtotal: number;
  discount: number;
  tax: number;
  total: number;
  cost_total: number;
  paid: number;
  change_due: number;
  credit: number;
  refunded_total: number;
  status: SaleStatus;
  note: string | null;
  push_platform: number;
  remote_order_id: number | null;
  channel: SaleChannel;
  delivery_fee: number;
  user_name: string | null;
}

export interface SaleLineRow {
  id: string;
  sale_id: string;
  product_id: string;
  color_id: string | null;
  size_id: string | null;
  name: string;
  qty: number;
  unit_price: number;
  unit_cost: number;
  line_discount: number;
  cart_discount: number;
  tax_rate: number;
  tax: number;
  total: number;
  returned_qty: number;
}

export interface SaleReturnRow {
  id: string;
  number: number;
  created_at: string;
  total: number;
  refund_method: string;
  reason: string | null;
}

/** The website-order record behind an online sale. */
export interface SaleOnlineInfo {
  id: string;
  remote_order_id: number;
  delivered_at: string;
  city: string | null;
  payment: 'cod' | 'paid';
  balance: number;
  status: 'sold' | 'reversed';
  delivery_fee: number;
}

/** A cart sent to the shop's online store (queued, then sent by the synchronisation). */
export interface DeliveryOrderRequest {
  customerName: string;
  customerPhone: string;
  address?: string | null;
  note?: string | null;
  /** A city of the platform's list; otherwise `cityName`. */
  cityId?: number | null;
  cityName?: string | null;
  /** Centimes; absent lets the platform apply its city price. */
  deliveryPrice?: number | null;
  /** Centimes: the chosen city's listed price, for the estimate only. */
  deliveryEstimate?: number | null;
  /** Their discounts are ignored. */
  lines: CartLine[];
}

export type DeliveryOrderState = 'pending' | 'done' | 'failed';

export interface DeliveryOrderRow {
  id: string;
  created_at: string;
  state: DeliveryOrderState;
  attempts: number;
  last_error: string | null;
  customer_name: string | null;
  customer_phone: string | null;
  /** Number of pieces. */
  items: number;
  /** Centimes: what the counter estimated. */
  estimate: number;
  remote_order_id: number | string | null;
  /** Centimes: the platform's total once it answered, else null. */
  remote_total: number | null;
}

export interface SaleDetail {
  sale: SaleRow;
  /** In the order they were sold. */
  lines: SaleLineRow[];
  /** In the order they were written (cash, card, transfer, credit). */
  payments: { method: SaleMethod | 'cod'; amount: number }[];
  /** Oldest first. */
  returns: SaleReturnRow[];
  online: SaleOnlineInfo | null;
  /** The signed-in user may not refund without a manager's PIN. */
  returnNeedsApproval: boolean;
}

/**
 * Without `reports` only the sales of `sessionId`, or of the open session when none is given (none
 * at all when no session is open). `from` inclusive, `to` exclusive (ISO UTC); `search` matches the
 * number (a leading "#" is ignored), the website order number, or part of the customer's name or
 * phone. `limit` defaults to 200, clamped to 1..1000; newest first.
 */
export interface SalesQuery {
  sessionId?: string | null;
  channel?: SaleChannel | null;
  from?: string | null;
  to?: string | null;
  search?: string | null;
  limit?: number;
}

// ---- Cash register: sessions, cash moves, expenses ----

/** A row of `sessions` with the opener's name. */
export interface SessionRow {
  id: string;
  number: number;
  user_id: string;
  opened_at: string;
  opening_cash: number;
  /** null while the session is open. */
  closed_at: string | null;
  closed_by: string | null;
  expected_cash: number | null;
  counted_cash: number | null;
  difference: number | null;
  note: string | null;
  /** The stored closing report (a record in `listSessions`); null while open. */
  report: SessionSummary | null;
  user_name: string | null;
}

export interface MethodTotals {
  /** Cash kept: tendered minus change. */
  cash: number;
  card: number;
  transfer: number;
  credit: number;
}

/** The session summary, also the closing report. While open: closedAt, countedCash, difference null. */
export interface SessionSummary {
  blind?: undefined;
  sessionId: string;
  number: number;
  openedAt: string;
  closedAt: string | null;
  openingCash: number;
  salesCount: number;
  grossSales: number;
  discounts: number;
  byMethod: MethodTotals;
  returnsCount: number;
  refunds: number;
  cashRefunds: number;
  customerPaymentsCash: number;
  /** Delivery-company settlements in cash; negative for a payback. */
  onlineCash: number;
  cashIn: number;
  cashOut: number;
  /** Corrections included, with their negative amounts. */
  cashExpenses: number;
  expectedCash: number;
  countedCash: number | null;
  /** countedCash − expectedCash: negative a shortage, positive a surplus. */
  difference: number | null;
}

/** What a user without `reports` gets: he counts blind, with no expected cash or figures. */
export interface BlindSessionSummary {
  blind: true;
  sessionId: string;
  number: number;
  openedAt: string;
  closedAt: string | null;
  salesCount: number;
  countedCash: number | null;
}

export type SessionSummaryView = SessionSummary | BlindSessionSummary;

export type CashMoveKind = 'in' | 'out';

/** Methods of an expense and of a customer's payment. */
export type DirectPaymentMethod = 'cash' | 'card' | 'transfer';

/** A row of `expenses` with the recorder's name. */
export interface ExpenseRow {
  id: string;
  created_at: string;
  category: string;
  /** Negative for a correcting expense. */
  amount: number;
  method: DirectPaymentMethod | string;
  note: string | null;
  user_id: string | null;
  /** Set for cash expenses. */
  session_id: string | null;
  source: 'counter' | 'whatsapp' | string;
  reversal_of: string | null;
  user_name: string | null;
}

/** A shrunk proof photo sent with the cash move or expense it proves. */
export interface ProofPhoto {
  dataUrl: string;
  width?: number | null;
  height?: number | null;
}

/** The category lists in the order offered; the first of each is preselected. */
export interface CashCategories {
  expense: string[];
  in: string[];
  out: string[];
}

// ---- Cash book ----

export type CashBookKind = 'opening' | 'sale' | 'refund' | 'collection' | 'in' | 'out' | 'expense' | 'closing';
export type CashSource = 'counter' | 'whatsapp';

/** A period [from, to) of ISO UTC timestamps; empty filters are no filters. */
export interface CashBookQuery {
  from: string;
  to: string;
  kind?: CashBookKind | '' | null;
  category?: string | null;
  source?: CashSource | '' | null;
  search?: string | null;
}

export interface CashBookEntry {
  key: string;
  at: string;
  kind: CashBookKind;
  sessionNumber: number;
  ref: string;
  label: string;
  category: string;
  source: CashSource;
  user: string;
  cashIn: number;
  cashOut: number;
  /** The drawer after this entry, counted from the session's opening. */
  balance: number;
  /** 'cash_move' or 'expense' for entries that take proofs and corrections, else "". */
  refType: '' | 'cash_move' | 'expense';
  refId: string;
  /** For a correction, the id it corrects; else "". */
  reversalOf: string;
  reversed: boolean;
  attachments: number;
}

export interface CashBook {
  entries: CashBookEntry[];
  /** `cashIn` leaves the opening floats out. */
  totals: { cashIn: number; cashOut: number; net: number; count: number };
  /** Of all entries of the sessions in the period, before the filters. */
  categories: string[];
}

// ---- Customers and their credit ----

export interface CustomerRow {
  id: string;
  name: string;
  /** Digits and "+" only; null when none. */
  phone: string | null;
  /** What the customer owes; positive = debt. */
  balance: number;
  /** 0: no limit. */
  credit_limit: number;
  note: string | null;
  created_at: string;
  active: number;
}

/** `balance` (most owed first) is also what any other value gives. */
export type CustomerSort = 'recent' | 'old' | 'name' | 'balance';

export interface CustomerLedgerRow {
  id: string;
  kind: 'sale' | 'payment' | 'return' | string;
  /** Positive raises the debt, negative lowers it. */
  amount: number;
  method: DirectPaymentMethod | string | null;
  ref_id: string | null;
  note: string | null;
  created_at: string;
}

// ---- Suppliers and purchases ----

/** Same orders as the customers list. */
export type SupplierSort = CustomerSort;

export interface SupplierRow {
  id: string;
  name: string;
  /** Digits and "+" only; null or empty when none. */
  phone: string | null;
  /** What the shop owes the supplier; positive = debt of the shop. */
  balance: number;
  note: string | null;
  created_at: string;
}

export interface SupplierLedgerRow {
  id: string;
  kind: 'purchase' | 'payment' | string;
  /** `purchase`: + the purchase total; `payment`: − the amount paid. */
  amount: number;
  method: DirectPaymentMethod | string | null;
  ref_id: string | null;
  note: string | null;
  created_at: string;
}

export interface SupplierPurchaseRow {
  id: string;
  number: number;
  created_at: string;
  total: number;
  paid: number;
}

export interface PurchaseLineInput {
  productId: string;
  variantId?: string | null;
  /** Whole units > 0. */
  qty: number;
  /** Centimes ≥ 0. */
  unitCost: number;
}

export interface PurchaseInput {
  supplierId?: string | null;
  /** Centimes paid now, 0..total; absent or null: the whole total. */
  paid?: number | null;
  method?: DirectPaymentMethod;
  /** The supplier's own invoice number. */
  reference?: string;
  note?: string;
  lines: PurchaseLineInput[];
}

type NoArgs = Record<string, never>;

/**
 * `approval`: a ticket from `approve`, accepted by every guarded command for the one call it was
 * given for (the same command with the same arguments).
 */
export interface Guarded {
  approval?: string;
}

/** What an import did, or would do; `errors` lists the first 200 refused lines (`row` 1 = the first after the header). */
export interface ImportReport {
  written: boolean;
  products: number;
  variants: number;
  categories: number;
  movements: number;
  errors: { row: number; message: string }[];
  errorCount: number;
}

/** The fields of a products file the core's import reads. */
export type ImportField =
  | 'name'
  | 'category'
  | 'barcode'
  | 'sku'
  | 'price'
  | 'cost'
  | 'taxRate'
  | 'quantity'
  | 'lowStock'
  | 'unit'
  | 'variantKind'
  | 'variantName'
  | 'priceDelta';

/** A line of a products file as the core's import reads it: the file's cells as texts. */
export type ImportRowInput = Partial<Record<ImportField, string>>;

/** The lines of an exported file, every cell a text ready to write. */
export type ExportRows = Record<string, string>[];

export interface CommandTable {
  startUp: { args: NoArgs; result: AppSnapshot };
  appState: { args: NoArgs; result: AppSnapshot };
  setupShop: {
    args: { storeName: string; ownerName: string; ownerPin: string; recoveryPassword: string };
    result: AppSnapshot;
  };
  restoreShop: { args: { backup: string; recoveryPassword: string } & Guarded; result: AppSnapshot };
  signIn: { args: { pin: string }; result: SignInResult };
  lock: { args: NoArgs; result: AppSnapshot };
  reportActivity: { args: NoArgs; result: null };
  /** The permission and reason of this call of a guarded command; refuses what the command would. */
  approvalSubject: { args: { cmd: GuardedCommandName; args: object }; result: ApprovalSubject };
  /** A manager's or owner's PIN for this call of a guarded command (`args` without `approval`). */
  approve: { args: { cmd: GuardedCommandName; args: object; pin: string }; result: ApproveResult };
  exportBackup: { args: Guarded; result: BackupFile };
  listBackups: { args: Guarded; result: string[] };
  readBackup: { args: { name: string } & Guarded; result: BackupFile };
  /** Needs `backup`. */
  secondBackupPlace: { args: NoArgs; result: SecondPlaceStatus };
  /**
   * Needs `backup`. An absolute path to an existing folder the program can write, outside its data
   * folder, or '' to remove the place; refused with the reason. Copies today's backup there.
   */
  setSecondBackupPlace: { args: { folder: string }; result: SecondPlaceStatus };
  /** Needs `backup`. Copies the newest daily backup to the place again. */
  copyToSecondBackupPlace: { args: NoArgs; result: SecondPlaceStatus };
  /**
   * Needs `backup`. At least 8 characters (refused with code "password"); protects the backups
   * written from now on, older ones keep their password.
   */
  changeRecoveryPassword: { args: { newPassword: string } & Guarded; result: null };
  verifyJournal: { args: Guarded; result: JournalCheck };
  getAllSettings: { args: NoArgs; result: Record<string, string> };
  getSetting: { args: { key: string }; result: string };
  saveSettings: { args: { values: Record<string, string> } & Guarded; result: null };
  listUsers: { args: NoArgs; result: UserRow[] };
  addUser: { args: { name: string; role: Role; pin: string } & Guarded; result: UserRow };
  setUserActive: { args: { userId: string; active: boolean } & Guarded; result: null };
  changeUserPin: { args: { userId: string; pin: string } & Guarded; result: null };
  /** Needs `settings`: journals the settings screen's drawer test before the drawer is kicked. */
  recordDrawerTest: { args: { printer: string } & Guarded; result: null };
  /** Needs `settings`: a sample receipt framed with these settings over the saved ones. */
  receiptPreview: { args: { values: Record<string, string> }; result: string };
  /** `touch`: this screen reports touch points; gives `osk` while nothing is stored for it. */
  loadDeviceSettings: { args: { touch?: boolean }; result: Partial<DeviceSettings> };
  updateDeviceSettings: {
    args: { changes: Partial<DeviceSettings>; touch?: boolean };
    result: Partial<DeviceSettings>;
  };
  listCategories: { args: NoArgs; result: CategoryRow[] };
  saveCategory: { args: { id?: string; name: string; color?: string | null; sort?: number } & Guarded; result: string };
  archiveCategory: { args: { categoryId: string } & Guarded; result: null };
  saveProduct: { args: ProductInput & Guarded; result: string };
  archiveProduct: { args: { productId: string } & Guarded; result: null };
  toggleFavorite: { args: { productId: string }; result: null };
  getProduct: { args: { productId: string }; result: ProductRow | null };
  listProducts: { args: ProductFilter; result: ProductListRow[] };
  listVariants: { args: { productId: string }; result: VariantListRow[] };
  saveVariant: { args: VariantInput & Guarded; result: string };
  archiveVariant: { args: { variantId: string } & Guarded; result: null };
  /** Right before a receipt or a Z report prints: true when the next print skips the dialog. */
  armSilentPrint: { args: { kind: SilentPrintKind }; result: boolean };
  codeCandidates: { args: { code: string }; result: string[] };
  findByCode: { args: { code: string }; result: CodeMatch | null };
  displayCode: { args: { code: string }; result: string };
  /** A new in-store EAN-13 ("2" + the clock's last eleven digits + check digit). */
  generateBarcode: { args: NoArgs; result: string };
  /** Up to 500 items; ones without a barcode get a generated one first (needs `products`). */
  labelItems: { args: { items: LabelRequest[] }; result: LabelItem[] };
  /** Per-machine sort choice of a screen ("products", "stock" …); null when none is stored. */
  loadSortChoice: { args: { screen: string }; result: string | null };
  saveSortChoice: { args: { screen: string; sort: string }; result: null };
  stockQty: { args: { productId: string; variantId?: string | null }; result: number };
  adjustStock: {
    args: {
      productId: string;
      variantId?: string | null;
      delta: number;
      reason: 'adjustment' | 'damage';
      note?: string | null;
    } & Guarded;
    result: null;
  };
  commitStocktake: { args: { counts: StocktakeCount[]; note?: string | null } & Guarded; result: { changed: number } };
  /** `limit` defaults to 300, clamped to 1..2000; newest first. */
  listMovements: { args: { productId?: string; kind?: MovementKind; limit?: number }; result: MovementListRow[] };
  /** `limit` defaults to 500, clamped to 1..5000; null when the product does not exist. */
  stockCard: { args: { productId: string; limit?: number }; result: StockCard | null };
  lastPurchaseCost: { args: { productId: string }; result: number | null };
  stockValue: { args: NoArgs; result: StockValue };
  lowStockList: { args: NoArgs; result: LowStockRow[] };
  /** Approval tickets for it are asked for `cash_moves` (cash_move), `expenses` (expense) or `documents`. */
  addAttachment: {
    args: {
      refType: AttachmentRefType;
      refId: string;
      dataUrl: string;
      width?: number | null;
      height?: number | null;
      note?: string | null;
      source?: 'counter' | 'whatsapp';
    } & Guarded;
    result: string;
  };
  /** Oldest first. */
  listAttachments: { args: { refType: string; refId: string }; result: AttachmentRow[] };
  /** "data:{mime};base64,{data}", or null when there is no such attachment. */
  attachmentDataUrl: { args: { attachmentId: string }; result: string | null };
  priceCart: { args: { lines: CartLine[]; cartDiscount?: CartDiscount | null }; result: PricedCart };
  /**
   * The approval ticket is asked for `discount` (reason "خصم {discount} على {subtotal}") when a
   * cashier's discount exceeds `cashier_max_discount_bp`; the core journals it as "خصم {discount}".
   */
  postSale: { args: SaleRequest & Guarded; result: PostedSale };
  /** Approval tickets for it are asked for `refund` ("إرجاع من الفاتورة #{number}"). */
  postReturn: { args: ReturnRequest & Guarded; result: PostedReturn };
  /** Prices a return as postReturn would, writing nothing; refuses what postReturn refuses in its lines. */
  priceReturn: { args: ReturnRequest; result: PricedReturn };
  searchSales: { args: SalesQuery; result: SaleRow[] };
  /** null when there is no such sale. */
  saleDetail: { args: { saleId: string }; result: SaleDetail | null };
  /** The receipt as a complete HTML document for `printHtml`; "" when there is no such sale. */
  saleReceipt: { args: { saleId: string }; result: string };
  /** Result: the outbox id of the queued order. */
  createDeliveryOrder: { args: DeliveryOrderRequest; result: string };
  /** Newest first; `limit` 1..1000, default 200. */
  listDeliveryOrders: { args: { limit?: number }; result: DeliveryOrderRow[] };
  /** A refused order goes back to the queue; any other is left as it is. */
  retryDeliveryOrder: { args: { id: string }; result: null };
  currentSession: { args: NoArgs; result: SessionRow | null };
  /** `openingCash`: whole centimes ≥ 0. */
  openSession: { args: { openingCash: number }; result: SessionRow };
  /**
   * Of the open session when no id is given (null when none is open). Without `reports` the blind
   * view, and only of the open session: any other id is refused with code "forbidden".
   */
  sessionSummary: { args: { sessionId?: string | null }; result: SessionSummaryView | null };
  /** The closing report; the blind view without `reports`. */
  closeSession: { args: { countedCash: number; note?: string | null }; result: SessionSummaryView };
  /** Needs `reports` (the signed-in user's own). Newest first; `limit` 60 by default, 1..500. */
  listSessions: { args: { limit?: number }; result: SessionRow[] };
  /**
   * Approval for `cash_moves`, reason " {amount} — {reason}". `proof` is attached to the move in
   * the same transaction, under the same approval. Result: the move's id.
   */
  recordCashMove: {
    args: {
      kind: CashMoveKind;
      amount: number;
      reason: string;
      category?: string | null;
      proof?: ProofPhoto | null;
    } & Guarded;
    result: string;
  };
  /** Approval for `expenses`, reason "مصروف {category} {amount}"; `proof` as for a cash move. Result: the expense's id. */
  recordExpense: {
    args: {
      category: string;
      amount: number;
      method: DirectPaymentMethod;
      note?: string | null;
      proof?: ProofPhoto | null;
    } & Guarded;
    result: string;
  };
  /** `from` inclusive, `to` exclusive (ISO UTC); newest first. */
  listExpenses: { args: { from: string; to: string }; result: ExpenseRow[] };
  /** Approval for `cash_moves`. Result: the correcting entry's id. */
  reverseCashEntry: {
    args: { entryType: 'cash_move' | 'expense'; entryId: string; reason: string } & Guarded;
    result: string;
  };
  /** Approval for `cash_moves`: journals the counter's drawer opened by hand. */
  recordDrawerOpen: { args: Guarded; result: null };
  /** Needs `cash_book`. Chronological within each session, sessions in order of opening. */
  cashBook: { args: CashBookQuery; result: CashBook };
  /** The book as the accountant's CSV text (with its byte order mark); needs `cash_book`. */
  cashBookCsv: { args: CashBookQuery; result: string };
  /** The book as a printable A4 page for `printHtml`; needs `cash_book`. */
  cashBookHtml: { args: CashBookQuery; result: string };
  /**
   * Needs `reports`. The stored closing report of a closed session as a receipt document; the
   * closing user answers for it with `atClosing`, the opener on a reprint.
   */
  zReportHtml: { args: { sessionId: string; atClosing?: boolean }; result: string };
  cashMoveCategoryFromText: { args: { kind: CashMoveKind; text: string }; result: string };
  cashCategories: { args: NoArgs; result: CashCategories };
  /** At most 500 active customers. */
  listCustomers: {
    args: { search?: string | null; debtorsOnly?: boolean | null; sort?: CustomerSort | null };
    result: CustomerRow[];
  };
  /** `credit_limit` in whole centimes (negative is stored as 0). Result: the customer's id. */
  saveCustomer: {
    args: { id?: string | null; name: string; phone?: string | null; credit_limit?: number; note?: string | null } &
      Guarded;
    result: string;
  };
  getCustomer: { args: { id: string }; result: CustomerRow | null };
  /** The 500 most recent rows, newest first. */
  customerLedger: { args: { customerId: string }; result: CustomerLedgerRow[] };
  /** Filed under the session open now (a cash payment counts in its drawer). */
  recordCustomerPayment: {
    args: { customerId: string; amount: number; method: DirectPaymentMethod; note?: string | null } & Guarded;
    result: null;
  };
  /** Filed under the open session (a cash payment leaves its drawer). Result: the purchase id. */
  postPurchase: { args: PurchaseInput & Guarded; result: string };
  /** At most 500 active suppliers whose name or phone contains `search`. */
  listSuppliers: { args: { search?: string; sort?: SupplierSort }; result: SupplierRow[] };
  saveSupplier: { args: { id?: string | null; name: string; phone?: string; note?: string } & Guarded; result: string };
  /** The 500 most recent rows, newest first. */
  supplierLedger: { args: { supplierId: string }; result: SupplierLedgerRow[] };
  /** Filed under the open session (a cash payment leaves its drawer). */
  recordSupplierPayment: {
    args: { supplierId: string; amount: number; method: DirectPaymentMethod; note?: string } & Guarded;
    result: null;
  };
  /** The 100 most recent purchases, newest first. */
  supplierPurchases: { args: { supplierId: string }; result: SupplierPurchaseRow[] };
  /**
   * Needs `products`. At most 50,000 lines; written in one transaction with one journal entry, only
   * when no line is refused and `dryRun` is off.
   */
  importProducts: { args: { rows: ImportRowInput[]; dryRun?: boolean }; result: ImportReport };
  /** Needs `products`: each product, then its colours and sizes; `cost` only with `view_costs`. */
  exportProducts: { args: NoArgs; result: ExportRows };
  /** Needs `customers`. */
  exportCustomers: { args: NoArgs; result: ExportRows };
  /** Needs `suppliers`. */
  exportSuppliers: { args: NoArgs; result: ExportRows };
  /** Any name not listed is today. */
  periodRange: { args: { name: ReportPeriodName }; result: PeriodRange };
  salesSummary: { args: ReportPeriodArgs; result: SalesSummary };
  /** `limit` 1..200 (default 20), by revenue after returns. */
  topProducts: { args: ReportPeriodArgs & { limit?: number; channel?: 'shop' | 'online' }; result: TopProductRow[] };
  /** Counter sales only. */
  salesByUser: { args: ReportPeriodArgs; result: SellerRow[] };
  /** `days` 1..366 (default 14), oldest first. */
  dailySeries: { args: { days?: number }; result: DayRow[] };
  /** Needs `documents`: a new draft. Result: its id. */
  createDocument: { args: { input: DocumentInput }; result: { id: string } };
  /** Needs `documents`: a quote while draft or sent, an invoice while draft. */
  updateDocument: { args: { documentId: string; input: DocumentInput }; result: null };
  setDocumentStatus: { args: { documentId: string; status: DocumentStatus }; result: null };
  /** An issued invoice; `cash` also needs `cash_moves` and an open session, and goes into its drawer. */
  recordDocumentPayment: { args: { documentId: string; method: DocumentPaymentMethod }; result: null };
  convertQuoteToInvoice: { args: { documentId: string }; result: { id: string } };
  /**
   * Approval for `documents`, reason "فاتورة رسمية للبيع #{number}". The invoice already made for
   * the sale when there is one that is not cancelled.
   */
  invoiceFromSale: { args: { saleId: string; customer: InvoiceCustomer } & Guarded; result: { id: string } };
  /** A new draft copying the document, as `type` when given. */
  duplicateDocument: { args: { documentId: string; type?: DocumentType }; result: { id: string } };
  getDocument: { args: { documentId: string }; result: DocumentDetail };
  /** Newest first. */
  listDocuments: { args: DocumentQuery; result: DocumentRow[] };
  documentYearTotals: { args: { type: DocumentType; year: number }; result: DocumentYearTotals };
  /**
   * The editor's live figures: with the document's own prices flag when `documentId` is given, else
   * the shop's current setting. Lines with a blank name are left out of the totals.
   */
  computeDocumentTotals: { args: { lines: DocumentLineInput[]; documentId?: string }; result: DocumentTotals };
  /** The document as a complete A4 page for `printHtml` and the preview. */
  renderDocumentHtml: {
    args: { documentId: string; template?: DocumentTemplate; lang?: DocumentLang };
    result: string;
  };
  /** Needs `settings`: the fixed sample invoice drawn with these settings over the saved ones. */
  renderSampleInvoice: { args: { settings: Record<string, string> }; result: string };
  /** Readable without a signed-in user. */
  syncStatus: { args: NoArgs; result: SyncStatus };
  /** Needs `sync`. Pairs, then waits for one pass; the link as it stands after it. */
  pairDevice: { args: { address: string; code: string; deviceName: string }; result: SyncStatus | null };
  /** Needs `sync`. Local only: the platform is not told. */
  unpairDevice: { args: NoArgs; result: SyncStatus };
  /** Starts a pass when one may run; answers at once. */
  syncNow: { args: NoArgs; result: null };
  /** The window's connectivity; coming back online starts a pass. */
  reportOnline: { args: { online: boolean }; result: null };
  listConflicts: { args: NoArgs; result: ConflictRow[] };
  /** Needs `sync`. Changes no quantity. */
  resolveConflict: { args: { id: string }; result: null };
  /** The last list received, or null. */
  cachedCities: { args: NoArgs; result: CitiesRecord | null };
  /** Asks the platform; null when the till is not paired. */
  fetchCities: { args: NoArgs; result: CitiesRecord | null };
  /** Needs `whatsapp`. `{paired: false}` only when the till is not paired. */
  waOverview: { args: NoArgs; result: WaOverview };
  /** Needs `whatsapp`. Asks the platform for a QR code to link the shop's number. */
  waConnect: { args: NoArgs; result: WaConnectAnswer };
  /** Needs `whatsapp`. */
  waState: { args: NoArgs; result: WaState };
  /** Needs `whatsapp`. */
  waDisconnect: { args: NoArgs; result: null };
  /** Needs `whatsapp`. `phone`: digits, spaces and one leading "+" (6 to 15 digits); `name` at most 60 characters. */
  waAddContact: { args: { phone: string; name?: string; role?: WaContactRole }; result: null };
  /** Needs `whatsapp`. `id`: letters, digits, "-" and "_" only. */
  waRemoveContact: { args: { id: string }; result: null };
  /** Needs `cash_moves`. Newest delivery first; `limit` 1..2000 (default 300). */
  listOnlineOrders: {
    args: { state?: OnlineOrderState; search?: string; from?: string; to?: string; limit?: number };
    result: OnlineOrderRow[];
  };
  /** Needs `cash_moves`. */
  onlineBalances: { args: NoArgs; result: OnlineBalances };
  /**
   * What settling these orders would record, writing nothing (at most 2000 ids). `received` in
   * centimes, only for a positive sum. No ids: all figures 0. Needs `cash_moves`.
   */
  previewOnlineSettlement: { args: { ids: string[]; received?: number }; result: OnlineSettlementPreview };
  /**
   * Needs `cash_moves` (approval tickets are asked for `cash_moves`), and `expenses` when the
   * delivery company keeps a fee. "cash" needs an open session. `received` only for a positive sum.
   */
  settleOnlineOrders: {
    args: { ids: string[]; method: OnlineSettleMethod; received?: number; note?: string } & Guarded;
    result: OnlineSettlement;
  };
}

export type CommandName = keyof CommandTable;
export type CommandArgs<K extends CommandName> = CommandTable[K]['args'];
export type CommandResult<K extends CommandName> = CommandTable[K]['result'];
/** The commands that take an approval ticket. */
export type GuardedCommandName = {
  [K in CommandName]: string extends keyof CommandArgs<K> ? never : 'approval' extends keyof CommandArgs<K> ? K : never;
}[CommandName];
/** A guarded command's arguments as approved: everything but the ticket. */
export type ApprovedArgs<K extends GuardedCommandName> = Omit<CommandArgs<K>, 'approval'>;

/** One call of a command: the screens' `call`, the end-to-end helper and the tests' fake core share it. */
export type CallCore = <K extends CommandName>(cmd: K, args: CommandArgs<K>) => Promise<CommandResult<K>>;

/** The host's own device commands, reachable only in the native window. */
export interface NativeCommandTable {
  list_printers: { args: NoArgs; result: { printers: string[]; default: string | null } };
  print_raw: { args: { printer: string; data: number[]; jobName?: string | null }; result: number };
  open_cash_drawer: { args: { printer: string; pin5?: boolean | null }; result: null };
  /** The printer test page, dated by the host when sent; the number of bytes written. */
  print_test_page: { args: { printer: string }; result: number };
  /** The document just armed by `armSilentPrint`, straight to the receipt printer; fails "not_armed" without it. */
  print_silently: { args: { html: string }; result: boolean };
}

export type NativeCommandName = keyof NativeCommandTable;

/** Records the core pushes to the page. */
export type CoreEvent =
  | { type: 'locked' }
  | { type: 'saved'; lastSavedAt: string }
  | { type: 'saveError'; message: string }
  | {
      type: 'sync';
      syncing: boolean;
      /** The machine's network. */
      online: boolean;
      ok?: boolean;
      message?: string;
      /** At the end of a successful pass: what became of the website orders. */
      onlineOrders?: OnlinePassCounts;
      /** At the end of a successful pass: what became of the commands sent from the messaging channel. */
      remoteCommands?: RemotePassCounts;
    }
  | ({ type: 'state' } & AppSnapshot);

/** Reply record of both transports. */
export type BridgeReply<T> =
  | { ok: true; result: T }
  | { ok: false; error: { name?: string; code?: string; message?: string; detail?: string } };
