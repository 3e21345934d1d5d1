// From a scanned or typed text to a product for the goods receipt: an exact code first, then the
// only product a search finds, then (for an unknown code) the quick-create dialog.

import { call } from '../../bridge';
import type { ProductRow } from '../../bridge/commands';
import { amountInputText } from '../../format';
import { looksLikeBarcode } from '../../scanner';
import { actorCan } from '../../state/app';
import { SOUNDS } from '../../state/sounds';
import { toast } from '../../state/toasts';
import type { ReceivedItem } from './receivingModel';

export const NOT_FOUND = 'لا يوجد منتج بهذا الرمز';

/** The drop-down and the fallback of Enter: products that track stock. */
export const SUGGESTIONS = 12;

export async function searchReceivable(text: string) {
  const rows = await call('listProducts', { search: text, trackedOnly: true, limit: SUGGESTIONS });
  return rows.filter((r) => r.track_stock === 1).slice(0, SUGGESTIONS);
}

/** A product (and variant) made ready for a line: its variants and the price it was last bought at. */
export async function receivedItem(
  product: Pick<ProductRow, 'id' | 'name' | 'price'> & { cost?: number },
  variantId: string | null = null,
): Promise<ReceivedItem> {
  const [variants, last] = await Promise.all([
    call('listVariants', { productId: product.id }).catch(() => []),
    call('lastPurchaseCost', { productId: product.id }).catch(() => null),
  ]);
  const tracked = variants
    .filter((v) => v.track_stock === 1)
    .map((v) => ({ id: v.id, name: v.name, priceDelta: v.price_delta }));
  // Costs are left out of the core's answers to users who may not see them: nothing to prefill.
  const cost = typeof product.cost === 'number' ? product.cost : null;
  const prefill = typeof last === 'number' ? last : cost;
  return {
    productId: product.id,
    variantId: tracked.some((v) => v.id === variantId) ? variantId : null,
    name: product.name,
    price: product.price,
    currentCost: cost,
    variants: tracked,
    unitCost: prefill === null ? '' : amountInputText(prefill),
  };
}

export type Received = { kind: 'item'; item: ReceivedItem } | { kind: 'quick_create'; code: string } | { kind: 'not_found' };

export async function receiveText(text: string): Promise<Received | null> {
  const code = text.trim();
  if (!code) return null;
  const match = await call('findByCode', { code }).catch(() => null);
  if (match) {
    SOUNDS.scan();
    return { kind: 'item', item: await receivedItem(match.product, match.variant?.id ?? null) };
  }
  const hits = await searchReceivable(code).catch(() => []);
  if (hits.length === 1) return { kind: 'item', item: await receivedItem(hits[0]!) };
  if (looksLikeBarcode(code) && actorCan('products')) {
    SOUNDS.error();
    return { kind: 'quick_create', code: await call('displayCode', { code }).catch(() => code) };
  }
  SOUNDS.error();
  toast(NOT_FOUND, 'error');
  return { kind: 'not_found' };
}
