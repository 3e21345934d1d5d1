// The lines of a goods receipt as the user fills them: quantities and purchase prices as typed, the
// product's sale price and current cost as the core gave them. The core posts and judges the purchase;
// the totals here only show what the typed lines add up to.

import type { PurchaseLineInput } from '../../bridge/commands';
import { parseAmount } from '../../format';

export interface ReceivingVariant {
  id: string;
  name: string;
  /** Added to the product's price when this variant is sold. */
  priceDelta: number;
}

/** A product found by a scan, a search or the quick-create dialog, ready to become a line. */
export interface ReceivedItem {
  productId: string;
  variantId: string | null;
  name: string;
  /** The product's sale price, centimes. */
  price: number;
  /** The product's cost now; null when this user is not shown costs. */
  currentCost: number | null;
  /** The product's variants that track stock. */
  variants: ReceivingVariant[];
  /** The purchase price a new line starts with, as field text. */
  unitCost: string;
}

export interface ReceivingLine extends Omit<ReceivedItem, 'unitCost'> {
  /** Product and variant: equal keys are one line. */
  key: string;
  qty: string;
  unitCost: string;
}

export function receivingKey(productId: string, variantId: string | null): string {
  return `${productId}|${variantId ?? ''}`;
}

/** Whole units of a line, as posted; negatives count as 0. */
export function lineUnits(line: Pick<ReceivingLine, 'qty'>): number {
  const n = Math.round(Number(line.qty.trim().replace(',', '.')));
  return Number.isFinite(n) && n > 0 ? n : 0;
}

/** The same product and variant again adds one unit; anything else starts a line of one. */
export function addReceived(lines: readonly ReceivingLine[], item: ReceivedItem): ReceivingLine[] {
  const key = receivingKey(item.productId, item.variantId);
  if (lines.some((l) => l.key === key)) {
    return lines.map((l) => (l.key === key ? { ...l, qty: String(lineUnits(l) + 1) } : l));
  }
  return [...lines, { ...item, key, qty: '1' }];
}

/** Choosing the variant of a line; when another line already holds it, the two become one. */
export function setLineVariant(lines: readonly ReceivingLine[], key: string, variantId: string | null): ReceivingLine[] {
  const line = lines.find((l) => l.key === key);
  if (!line) return [...lines];
  const nextKey = receivingKey(line.productId, variantId);
  if (nextKey === key) return [...lines];
  const other = lines.find((l) => l.key === nextKey);
  if (other) {
    const merged = { ...other, qty: String(lineUnits(other) + lineUnits(line)) };
    return lines.filter((l) => l.key !== key).map((l) => (l.key === nextKey ? merged : l));
  }
  return lines.map((l) => (l.key === key ? { ...l, key: nextKey, variantId } : l));
}

export function updateLine(lines: readonly ReceivingLine[], key: string, change: Partial<Pick<ReceivingLine, 'qty' | 'unitCost'>>): ReceivingLine[] {
  return lines.map((l) => (l.key === key ? { ...l, ...change } : l));
}

export function parseUnitCost(line: Pick<ReceivingLine, 'unitCost'>): number {
  return parseAmount(line.unitCost);
}

export function lineTotal(line: ReceivingLine): number {
  return lineUnits(line) * parseUnitCost(line);
}

export function salePrice(line: ReceivingLine): number {
  const variant = line.variants.find((v) => v.id === line.variantId);
  return line.price + (variant?.priceDelta ?? 0);
}

export function receivingTotals(lines: readonly ReceivingLine[]): { total: number; units: number } {
  return {
    total: lines.reduce((sum, l) => sum + lineTotal(l), 0),
    units: lines.reduce((sum, l) => sum + lineUnits(l), 0),
  };
}

export function purchaseLines(lines: readonly ReceivingLine[]): PurchaseLineInput[] {
  return lines.map((l) => ({ productId: l.productId, variantId: l.variantId, qty: lineUnits(l), unitCost: parseUnitCost(l) }));
}

export interface MarginBadge {
  text: string;
  tone: 'red' | 'amber' | 'green';
}

/**
 * The margin of a sale price over a purchase price, in whole percent of the sale price (halves up),
 * or null unless both prices are above 0.
 */
export function marginBadge(price: number, cost: number): MarginBadge | null {
  if (!(price > 0 && cost > 0)) return null;
  // round((price − cost) × 100 ÷ price) in integers: no floating error at the halves.
  const percent = Math.floor((2 * 100 * (price - cost) + price) / (2 * price));
  return { text: `${percent}%`, tone: percent < 0 ? 'red' : percent < 15 ? 'amber' : 'green' };
}
