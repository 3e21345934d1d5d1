// From a typed or scanned code, or a tile, to a cart line.

import { call } from '../../bridge';
import type { CodeMatch, VariantListRow, VariantRow } from '../../bridge/commands';
import { actorCan } from '../../state/app';
import { SOUNDS } from '../../state/sounds';
import { toast } from '../../state/toasts';
import { looksLikeBarcode } from '../../scanner';
import { itemName, parseMultiplier } from './cartModel';
import { dialogs, type PickerProduct } from './posDialogs';
import { addItem, productInfo, resetMultiplier, setPendingMultiplier, showStatus } from './posState';

/** A tile, or a lookup without variant: products with colours or sizes open the picker. */
export async function chooseProduct(product: PickerProduct): Promise<void> {
  let variants: VariantListRow[] = [];
  try {
    variants = (await productInfo(product.id)).variants;
  } catch {
    // Sold without variants; the core refuses it if that is wrong.
  }
  if (variants.length > 0) {
    dialogs.picker.value = { product, variants };
    return;
  }
  addItem({ productId: product.id, colorId: null, sizeId: null, name: product.name, price: product.price }, product.price);
}

function addFoundVariant(match: CodeMatch & { variant: VariantRow }): void {
  const { product, variant } = match;
  addItem(
    {
      productId: product.id,
      colorId: variant.kind === 'color' ? variant.id : null,
      sizeId: variant.kind === 'size' ? variant.id : null,
      name: itemName(product.name, [variant.name]),
      price: product.price + variant.price_delta,
    },
    product.price,
  );
}

export type EntryOutcome = 'found' | 'quick_create' | 'not_found';

export interface EntryOptions {
  /** Enter in the search field: with no code match, the grid's only product is taken. */
  onlyProduct?: PickerProduct | null;
}

// Codes are taken one at a time, in the order they came: a count typed before one code must not
// reach the code scanned before it.
let queue: Promise<unknown> = Promise.resolve();

export function enterCode(text: string, options: EntryOptions = {}): Promise<EntryOutcome | null> {
  const entry = queue.then(() => enterCodeNow(text, options));
  queue = entry.catch(() => null);
  return entry;
}

async function enterCodeNow(text: string, options: EntryOptions): Promise<EntryOutcome | null> {
  let code = text.trim();
  if (!code) return null;
  const multiplied = parseMultiplier(code);
  if (multiplied) {
    setPendingMultiplier(multiplied.count);
    code = multiplied.code;
  }

  let match: CodeMatch | null = null;
  try {
    match = await call('findByCode', { code });
  } catch {
    match = null;
  }
  if (match) {
    if (match.variant) addFoundVariant(match as CodeMatch & { variant: VariantRow });
    else await chooseProduct(match.product);
    return 'found';
  }
  if (options.onlyProduct) {
    await chooseProduct(options.onlyProduct);
    return 'found';
  }

  resetMultiplier();
  SOUNDS.error();
  const shown = await call('displayCode', { code }).catch(() => code);
  showStatus(false, 'منتج غير موجود', shown);
  if (looksLikeBarcode(code) && actorCan('products')) {
    dialogs.quickCreate.value = code;
    return 'quick_create';
  }
  toast(`لا يوجد منتج بالرمز ${code}`, 'error');
  return 'not_found';
}
