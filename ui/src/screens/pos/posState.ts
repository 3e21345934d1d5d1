// The counter's state. It lives as long as the program runs: leaving the screen, locking and
// signing in again find the cart as it was.

import { signal } from '@preact/signals';
import { call } from '../../bridge';
import type { CartDiscount, PostedSale, PricedCart, ProductListRow, VariantListRow } from '../../bridge/commands';
import { appState } from '../../state/app';
import { SOUNDS } from '../../state/sounds';
import { formatMoney } from '../../format';
import {
  addToCart,
  availableQty,
  setLineDiscount,
  setLineQty,
  type CartItem,
  type PosLine,
  type StockItemInfo,
} from './cartModel';

export interface ChosenCustomer {
  id: string;
  name: string;
  phone: string | null;
  balance: number;
}

export interface StatusLine {
  ok: boolean;
  title: string;
  sub: string;
  /** Changes with every new status, so a repeated text still restarts its timer. */
  id: number;
}

export interface Flash {
  key: string;
  id: number;
}

export const STATUS_OK_MS = 2200;
export const STATUS_ERROR_MS = 3500;
export const WARN_DELAY_MS = 120;

export const pos = {
  lines: signal<PosLine[]>([]),
  cartDiscount: signal<CartDiscount | null>(null),
  customer: signal<ChosenCustomer | null>(null),
  /** The core's prices for the cart as it was last sent; null while empty or when pricing failed. */
  priced: signal<PricedCart | null>(null),
  /** The core refused to price the cart as it stands (a discount above a line, an archived product…). */
  pricingFailed: signal(false),
  /** The last sale completed here, shown until the next item is added. */
  completion: signal<PostedSale | null>(null),
  /** The last sale completed here, for "آخر إيصال". */
  lastSale: signal<PostedSale | null>(null),
  status: signal<StatusLine | null>(null),
  flash: signal<Flash | null>(null),
};

let counter = 0;
const nextId = () => ++counter;

// ---- multiplier ----

let pendingMultiplier = 1;

export function setPendingMultiplier(count: number): void {
  pendingMultiplier = count;
}

function takeMultiplier(): number {
  const n = Math.max(1, pendingMultiplier);
  pendingMultiplier = 1;
  return n;
}

export function resetMultiplier(): void {
  pendingMultiplier = 1;
}

// ---- status line ----

let statusTimer: ReturnType<typeof setTimeout> | undefined;

export function showStatus(ok: boolean, title: string, sub = ''): void {
  const line: StatusLine = { ok, title, sub, id: nextId() };
  pos.status.value = line;
  clearTimeout(statusTimer);
  statusTimer = setTimeout(
    () => {
      if (pos.status.value?.id === line.id) pos.status.value = null;
    },
    ok ? STATUS_OK_MS : STATUS_ERROR_MS,
  );
}

// ---- what the catalogue knows of a product: its stock figures and its active variants ----

export interface ProductInfo {
  product: ProductListRow | null;
  variants: VariantListRow[];
}

const infoCache = new Map<string, Promise<ProductInfo>>();
let infoTick = -1;

/** Read once per product until data change anywhere (the app's tick). */
export function productInfo(productId: string): Promise<ProductInfo> {
  if (infoTick !== appState.tick.value) {
    infoCache.clear();
    infoTick = appState.tick.value;
  }
  let info = infoCache.get(productId);
  if (!info) {
    info = Promise.all([
      call('listProducts', { id: productId, limit: 1 }),
      call('listVariants', { productId }),
    ]).then(([[product], variants]) => ({ product: product ?? null, variants }));
    info.catch(() => infoCache.delete(productId));
    infoCache.set(productId, info);
  }
  return info;
}

/** Seeds the cache with what the grid already loaded (variants still come from the core). */
export function knownProductRow(row: ProductListRow): void {
  if (infoTick !== appState.tick.value) {
    infoCache.clear();
    infoTick = appState.tick.value;
  }
  if (row.variant_count === 0 && !infoCache.has(row.id)) {
    infoCache.set(row.id, Promise.resolve({ product: row, variants: [] }));
  }
}

/** The tracked stock items of a line: the product's own, the colour's and the size's. */
export function lineStockItems(line: Pick<PosLine, 'colorId' | 'sizeId'>, info: ProductInfo): StockItemInfo[] {
  const items: StockItemInfo[] = [];
  const p = info.product;
  if (p && p.track_stock === 1 && p.qty !== null) items.push({ qty: p.qty, reserved: p.remote_reserved ?? 0 });
  for (const id of [line.colorId, line.sizeId]) {
    const v = id ? info.variants.find((x) => x.id === id) : undefined;
    if (v && v.track_stock === 1 && v.qty !== null) items.push({ qty: v.qty, reserved: 0 });
  }
  return items;
}

// ---- cart changes ----

function scrollLineIntoView(key: string): void {
  requestAnimationFrame(() => {
    const el = document.querySelector(`[data-line-key="${CSS.escape(key)}"]`);
    el?.scrollIntoView({ block: 'nearest' });
  });
}

/** Adds the item with the pending multiplier, with sound, flash and status line. */
export function addItem(item: CartItem, basePrice: number): void {
  const n = takeMultiplier();
  const { lines, line, merged } = addToCart(pos.lines.value, item, n);
  pos.lines.value = lines;
  pos.completion.value = null;
  pos.flash.value = { key: line.key, id: nextId() };
  if (merged) SOUNDS.tick();
  else SOUNDS.scan();
  showStatus(true, item.name, `${n > 1 ? `${n} × ` : ''}${formatMoney(basePrice)}`);
  scrollLineIntoView(line.key);

  const addedAt = performance.now();
  void productInfo(item.productId)
    .then((info) => {
      const current = pos.lines.value.find((l) => l.key === line.key);
      const available = availableQty(lineStockItems(line, info));
      if (!current || available === null || current.qty <= available) return;
      setTimeout(() => SOUNDS.warn(), Math.max(0, WARN_DELAY_MS - (performance.now() - addedAt)));
    })
    .catch(() => {});
}

export function changeQty(key: string, qty: number): void {
  pos.lines.value = setLineQty(pos.lines.value, key, qty);
}

export function editLine(key: string, qty: number, discount: number): void {
  pos.lines.value = setLineQty(setLineDiscount(pos.lines.value, key, discount), key, qty);
}

export function removeLine(key: string): void {
  pos.lines.value = pos.lines.value.filter((l) => l.key !== key);
}

export function clearCart(): void {
  pos.lines.value = [];
  pos.cartDiscount.value = null;
  pos.customer.value = null;
}
