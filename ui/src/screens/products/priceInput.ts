// A product's prices as typed in the product dialog and the counter's quick-create dialog. An empty
// or mistyped sale price is refused rather than saved as 0: a free product is typed as 0.

import { readAmount } from '../../format';

export const PRICE_UNREADABLE = 'اكتب ثمن البيع بالأرقام، و0 إن كان المنتج بلا ثمن.';
export const COST_UNREADABLE = 'اكتب التكلفة بالأرقام، أو اتركها فارغة.';

export interface PriceProblem {
  field: 'price' | 'cost';
  message: string;
}

/** Why the typed prices cannot be saved, or null; `cost` is null when the field is not shown. */
export function priceProblem(price: string, cost: string | null): PriceProblem | null {
  if (readAmount(price) === null) return { field: 'price', message: PRICE_UNREADABLE };
  if (cost !== null && cost.trim() !== '' && readAmount(cost) === null) return { field: 'cost', message: COST_UNREADABLE };
  return null;
}
