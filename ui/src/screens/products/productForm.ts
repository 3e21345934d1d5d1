// What the product dialog shows and what it sends: the texts of its fields, read back into the
// units of the core (centimes, basis points, whole units).

import type { ProductInput, ProductRow } from '../../bridge/commands';
import { amountInputText, parseRate, readAmount } from '../../format';
import { asciiDigits } from '../../scanner';

/** A whole number typed by the user, rounded; null when the text is not a number. */
export function parseWholeNumber(text: string): number | null {
  const compact = asciiDigits(text).replace(/[\s\u00a0\u202f]/g, '').replace(',', '.');
  if (compact === '') return null;
  const value = Number(compact);
  return Number.isFinite(value) ? Math.floor(value + 0.5) : null;
}

export interface ProductForm {
  name: string;
  categoryId: string;
  barcode: string;
  sku: string;
  price: string;
  cost: string;
  tax: string;
  lowStock: string;
  openingQty: string;
  trackStock: boolean;
  favorite: boolean;
  sellable: boolean;
}

export function newProductForm(categoryId = ''): ProductForm {
  return {
    name: '',
    categoryId,
    barcode: '',
    sku: '',
    price: '',
    cost: '',
    tax: '0',
    lowStock: '0',
    openingQty: '',
    trackStock: true,
    favorite: false,
    sellable: true,
  };
}

export function productFormOf(row: ProductRow): ProductForm {
  return {
    name: row.name,
    categoryId: row.category_id ?? '',
    barcode: row.barcode ?? '',
    sku: row.sku ?? '',
    price: amountInputText(row.price),
    cost: amountInputText(row.cost),
    tax: String(row.tax_rate / 100),
    lowStock: String(row.low_stock),
    openingQty: '',
    trackStock: row.track_stock === 1,
    favorite: row.favorite === 1,
    sellable: row.sellable === 1,
  };
}

/** The record for `saveProduct`. The cost is sent only by users who see it. */
export function productInputOf(form: ProductForm, options: { id?: string; withCost: boolean }): ProductInput {
  const input: ProductInput = {
    name: form.name,
    sku: form.sku,
    barcode: form.barcode,
    categoryId: form.categoryId || null,
    price: readAmount(form.price) ?? 0,
    taxRate: parseRate(form.tax) ?? 0,
    lowStock: Math.max(0, parseWholeNumber(form.lowStock) ?? 0),
    trackStock: form.trackStock,
    favorite: form.favorite,
    sellable: form.sellable,
  };
  if (options.withCost) input.cost = readAmount(form.cost) ?? 0;
  if (options.id) input.id = options.id;
  else input.openingQty = form.trackStock ? (parseWholeNumber(form.openingQty) ?? 0) : 0;
  return input;
}

/** round((price − cost) / price × 100) with "%", or "—" unless both are positive. */
export function marginText(price: number, cost: number): string {
  if (!(price > 0 && cost > 0)) return '—';
  return `${Math.floor(((price - cost) * 100) / price + 0.5)}%`;
}
