// The counts of a stocktake in progress, kept per stock item until they are confirmed.

import type { CodeMatch, ProductListRow, StocktakeCount, VariantListRow } from '../../bridge/commands';
import { parseWholeNumber } from '../products/productForm';
import { signedQty } from './stockLabels';

export interface CountEntry {
  productId: string;
  variantId: string | null;
  /** What the count field holds. */
  text: string;
}

/** Counts by stock item key ("p:" + product id, "v:" + variant id). */
export type Counts = Readonly<Record<string, CountEntry>>;

export interface StocktakeRow {
  key: string;
  productId: string;
  variantId: string | null;
  name: string;
  expected: number;
  isVariant: boolean;
}

export const itemKey = (productId: string, variantId: string | null) => (variantId ? `v:${variantId}` : `p:${productId}`);

/** Every product that tracks stock, each followed by its colours and sizes that do. */
export function stocktakeRows(
  products: readonly ProductListRow[],
  variantsOf: Readonly<Record<string, readonly VariantListRow[]>>,
): StocktakeRow[] {
  const rows: StocktakeRow[] = [];
  for (const p of products) {
    if (p.track_stock !== 1) continue;
    rows.push({ key: itemKey(p.id, null), productId: p.id, variantId: null, name: p.name, expected: p.qty ?? 0, isVariant: false });
    for (const v of variantsOf[p.id] ?? []) {
      if (v.track_stock !== 1) continue;
      rows.push({ key: itemKey(p.id, v.id), productId: p.id, variantId: v.id, name: v.name, expected: v.qty ?? 0, isVariant: true });
    }
  }
  return rows;
}

export function setCount(counts: Counts, productId: string, variantId: string | null, text: string): Counts {
  const key = itemKey(productId, variantId);
  const next = { ...counts };
  if (text.trim() === '') delete next[key];
  else next[key] = { productId, variantId, text };
  return next;
}

function addOne(counts: Counts, productId: string, variantId: string | null): Counts {
  const current = parseWholeNumber(counts[itemKey(productId, variantId)]?.text ?? '') ?? 0;
  return setCount(counts, productId, variantId, String(Math.max(0, current) + 1));
}

export type ScanOutcome =
  | { kind: 'not_found' }
  | { kind: 'untracked' }
  | { kind: 'counted'; counts: Counts; notice: string };

/** One scanned piece: the product counts one more and, for a colour or size barcode, that variant too. */
export function countScan(counts: Counts, match: CodeMatch | null): ScanOutcome {
  if (!match) return { kind: 'not_found' };
  const { product, variant } = match;
  if (product.track_stock !== 1) return { kind: 'untracked' };
  let next = addOne(counts, product.id, null);
  if (variant && variant.track_stock === 1) next = addOne(next, product.id, variant.id);
  const notice = variant ? `+1 ${product.name} · ${variant.name}` : `+1 ${product.name}`;
  return { kind: 'counted', counts: next, notice };
}

/** What `commitStocktake` receives: every count that holds a number, rounded. */
export function stocktakeCounts(counts: Counts): StocktakeCount[] {
  const result: StocktakeCount[] = [];
  for (const entry of Object.values(counts)) {
    const counted = parseWholeNumber(entry.text);
    if (counted === null) continue;
    result.push({ productId: entry.productId, variantId: entry.variantId, counted });
  }
  return result;
}

/** counted − expected, signed; "—" while the item is not counted. */
export function differenceText(expected: number, entry: CountEntry | undefined): { text: string; diff: number | null } {
  const counted = entry ? parseWholeNumber(entry.text) : null;
  if (counted === null) return { text: '—', diff: null };
  const diff = counted - expected;
  return { text: signedQty(diff), diff };
}
