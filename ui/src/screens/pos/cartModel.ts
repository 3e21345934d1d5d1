// The counter's cart as plain data: lines keyed by product, colour and size, the multiplier typed
// before a code, stock warnings and held carts. The core prices the cart; nothing here computes money
// beyond what a line shows before the price arrives.

import type { CartDiscount, CartLine } from '../../bridge/commands';

export interface PosLine {
  /** Product, colour and size ids joined by "|" (empty parts for none): equal keys merge. */
  key: string;
  productId: string;
  colorId: string | null;
  sizeId: string | null;
  /** Product name, then the chosen variant names, joined by " · ". */
  name: string;
  qty: number;
  /** Centimes. */
  lineDiscount: number;
  /** The unit price known when the line was added, shown until the core prices the cart. */
  price: number;
}

export interface CartItem {
  productId: string;
  colorId: string | null;
  sizeId: string | null;
  name: string;
  price: number;
}

export const MAX_LINE_QTY = 100000;
export const MAX_MULTIPLIER = 1000;

export function lineKey(productId: string, colorId: string | null, sizeId: string | null): string {
  return [productId, colorId ?? '', sizeId ?? ''].join('|');
}

export function itemName(productName: string, variantNames: readonly (string | null | undefined)[]): string {
  return [productName, ...variantNames.filter((n): n is string => !!n)].join(' · ');
}

export interface Added {
  lines: PosLine[];
  line: PosLine;
  /** True when an existing line gained the units. */
  merged: boolean;
}

/** Adds `count` units (at least 1): an equal line grows, otherwise a new line comes last. */
export function addToCart(lines: readonly PosLine[], item: CartItem, count: number): Added {
  const n = Math.max(1, Math.floor(count) || 1);
  const key = lineKey(item.productId, item.colorId, item.sizeId);
  const existing = lines.find((l) => l.key === key);
  if (existing) {
    const line = { ...existing, qty: Math.min(MAX_LINE_QTY, existing.qty + n) };
    return { lines: lines.map((l) => (l.key === key ? line : l)), line, merged: true };
  }
  const line: PosLine = { key, ...item, qty: Math.min(MAX_LINE_QTY, n), lineDiscount: 0 };
  return { lines: [...lines, line], line, merged: false };
}

/** A quantity of 0 or less removes the line; others are rounded and capped. */
export function setLineQty(lines: readonly PosLine[], key: string, qty: number): PosLine[] {
  if (!Number.isFinite(qty)) return [...lines];
  const rounded = Math.min(MAX_LINE_QTY, Math.round(qty));
  if (rounded <= 0) return lines.filter((l) => l.key !== key);
  return lines.map((l) => (l.key === key ? { ...l, qty: rounded } : l));
}

export function setLineDiscount(lines: readonly PosLine[], key: string, discount: number): PosLine[] {
  const value = Math.max(0, Math.round(discount) || 0);
  return lines.map((l) => (l.key === key ? { ...l, lineDiscount: value } : l));
}

/** The quantity field's text: empty counts as 0, anything not a number leaves it unchanged (null). */
export function readQtyText(text: string): number | null {
  const t = text.trim().replace(',', '.');
  if (t === '') return 0;
  const n = Number(t);
  return Number.isFinite(n) ? n : null;
}

export function pieceCount(lines: readonly Pick<PosLine, 'qty'>[]): number {
  return lines.reduce((sum, l) => sum + l.qty, 0);
}

/** The lines as the core prices and posts them. */
export function cartLines(lines: readonly PosLine[]): CartLine[] {
  return lines.map((l) => ({
    productId: l.productId,
    colorId: l.colorId,
    sizeId: l.sizeId,
    qty: l.qty,
    lineDiscount: l.lineDiscount,
  }));
}

const MULTIPLIER = /^(\d{1,4})\s*[*xX×]\s*(\S.*)$/s;

/** "3*6111…" or "3 x 6111…": the count (at most 1000) and the code after it. */
export function parseMultiplier(text: string): { count: number; code: string } | null {
  const m = MULTIPLIER.exec(text.trim());
  if (!m) return null;
  return { count: Math.min(MAX_MULTIPLIER, Number(m[1])), code: m[2]!.trim() };
}

/** What the search field holds while a count waits for the scan that follows it: "3*", "12 x". */
export function multiplierPrefix(text: string): number | null {
  const m = /^(\d{1,4})\s*[*xX×]\s*$/.exec(text.trim());
  return m ? Math.min(MAX_MULTIPLIER, Number(m[1])) : null;
}

// ---- stock warnings ----

/** One stock item of a line that tracks stock. */
export interface StockItemInfo {
  qty: number;
  /** Units reserved for confirmed website orders. */
  reserved: number;
}

/** The smallest quantity among the tracked items; null when none is tracked. */
export function availableQty(items: readonly StockItemInfo[]): number | null {
  if (items.length === 0) return null;
  return Math.min(...items.map((i) => i.qty));
}

export function lineWarning(qty: number, items: readonly StockItemInfo[]): string | null {
  const available = availableQty(items);
  if (available !== null && qty > available) return `⚠ المتوفر ${available} فقط`;
  const reserved = items.filter((i) => i.reserved > 0);
  if (reserved.length === 0) return null;
  const tightest = reserved.reduce((a, b) => (b.qty - b.reserved < a.qty - a.reserved ? b : a));
  if (qty > Math.max(0, tightest.qty - tightest.reserved)) {
    return `⚠ يمس ${Math.min(qty, tightest.reserved)} قطعة محجوزة لطلب أونلاين مؤكد`;
  }
  return null;
}

// ---- held carts ----

export interface HeldCart {
  id: string;
  /** ISO time of holding. */
  at: string;
  label: string;
  cart: PosLine[];
  cartDiscount: CartDiscount | null;
  customerId: string | null;
}

export const MAX_HELD_CARTS = 20;

export function heldCartLabel(customerName: string | null | undefined, heldCount: number): string {
  return customerName || `سلة ${heldCount + 1}`;
}

/** The newest first; beyond the limit the oldest are dropped. */
export function holdCart(list: readonly HeldCart[], held: HeldCart): HeldCart[] {
  return [held, ...list].slice(0, MAX_HELD_CARTS);
}

/**
 * The counter's cart once `held` went aside: only what was added while the hold was being stored
 * (a scan in the meantime is not lost). A merged line keeps its extra units, without the discount
 * that left with the held cart.
 */
export function linesLeftAfterHold(current: readonly PosLine[], held: readonly PosLine[]): PosLine[] {
  const heldQty = new Map(held.map((l) => [l.key, l.qty]));
  return current.flatMap((l) => {
    const before = heldQty.get(l.key);
    if (before === undefined) return [l];
    return l.qty > before ? [{ ...l, qty: l.qty - before, lineDiscount: 0 }] : [];
  });
}

function isLine(value: unknown): value is PosLine {
  const l = value as PosLine;
  return !!l && typeof l.productId === 'string' && typeof l.qty === 'number' && l.qty > 0;
}

/** The stored setting; anything unreadable is dropped rather than breaking the counter. */
export function parseHeldCarts(text: string | null | undefined): HeldCart[] {
  if (!text) return [];
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(value)) return [];
  return value
    .filter((h): h is HeldCart => !!h && typeof h === 'object' && typeof (h as HeldCart).id === 'string' && Array.isArray((h as HeldCart).cart))
    .map((h) => ({
      id: h.id,
      at: typeof h.at === 'string' ? h.at : '',
      label: typeof h.label === 'string' ? h.label : '',
      cart: h.cart.filter(isLine).map((l) => ({
        key: lineKey(l.productId, l.colorId ?? null, l.sizeId ?? null),
        productId: l.productId,
        colorId: l.colorId ?? null,
        sizeId: l.sizeId ?? null,
        name: typeof l.name === 'string' ? l.name : '',
        qty: l.qty,
        lineDiscount: typeof l.lineDiscount === 'number' ? l.lineDiscount : 0,
        price: typeof l.price === 'number' ? l.price : 0,
      })),
      cartDiscount: h.cartDiscount ?? null,
      customerId: h.customerId ?? null,
    }))
    .slice(0, MAX_HELD_CARTS);
}
