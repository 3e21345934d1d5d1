import { describe, expect, it } from 'vitest';
import type { CodeMatch, ProductListRow, ProductRow, VariantListRow, VariantRow } from '../../bridge/commands';
import { countScan, differenceText, setCount, stocktakeCounts, stocktakeRows, type Counts } from './stocktakeModel';

const product = (id: string, extra: Partial<ProductListRow> = {}) =>
  ({ id, name: `P${id}`, track_stock: 1, qty: 5, ...extra }) as ProductListRow;
const variant = (id: string, productId: string, extra: Partial<VariantListRow> = {}) =>
  ({ id, product_id: productId, name: `V${id}`, track_stock: 1, qty: 2, ...extra }) as VariantListRow;
const match = (p: Partial<ProductRow>, v?: Partial<VariantRow>): CodeMatch => ({
  product: { id: 'p1', name: 'Thé', track_stock: 1, ...p } as ProductRow,
  variant: v ? ({ id: 'v1', name: 'أحمر', track_stock: 1, ...v } as VariantRow) : null,
});

describe('stocktake rows', () => {
  it('lists tracked products, each followed by its tracked variants', () => {
    const rows = stocktakeRows(
      [product('1'), product('2', { track_stock: 0, qty: null }), product('3', { qty: null })],
      { '1': [variant('a', '1'), variant('b', '1', { track_stock: 0, qty: null })], '3': [variant('c', '3', { qty: -1 })] },
    );
    expect(rows.map((r) => [r.key, r.expected, r.isVariant])).toEqual([
      ['p:1', 5, false],
      ['v:a', 2, true],
      ['p:3', 0, false],
      ['v:c', -1, true],
    ]);
  });
});

describe('counting by scan', () => {
  it('a product barcode counts the product; again counts it once more', () => {
    const first = countScan({}, match({}));
    expect(first).toMatchObject({ kind: 'counted', notice: '+1 Thé' });
    const second = countScan((first as { counts: Counts }).counts, match({}));
    expect((second as { counts: Counts }).counts).toEqual({ 'p:p1': { productId: 'p1', variantId: null, text: '2' } });
  });

  it('a variant barcode counts the variant and its product', () => {
    const outcome = countScan({ 'p:p1': { productId: 'p1', variantId: null, text: '4' } }, match({}, {}));
    expect(outcome).toMatchObject({ kind: 'counted', notice: '+1 Thé · أحمر' });
    expect(stocktakeCounts((outcome as { counts: Counts }).counts)).toEqual([
      { productId: 'p1', variantId: null, counted: 5 },
      { productId: 'p1', variantId: 'v1', counted: 1 },
    ]);
  });

  it('a variant that does not track stock counts only the product', () => {
    const outcome = countScan({}, match({}, { track_stock: 0 }));
    expect(Object.keys((outcome as { counts: Counts }).counts)).toEqual(['p:p1']);
  });

  it('reports unknown codes and untracked products without counting', () => {
    expect(countScan({}, null)).toEqual({ kind: 'not_found' });
    expect(countScan({}, match({ track_stock: 0 }))).toEqual({ kind: 'untracked' });
  });
});

describe('counts typed by hand', () => {
  it('sends every readable count rounded, including zero, and forgets emptied fields', () => {
    let counts: Counts = {};
    counts = setCount(counts, 'p1', null, '0');
    counts = setCount(counts, 'p2', null, '3,6');
    counts = setCount(counts, 'p3', 'v3', '٧');
    counts = setCount(counts, 'p4', null, '2');
    counts = setCount(counts, 'p4', null, '');
    expect(stocktakeCounts(counts)).toEqual([
      { productId: 'p1', variantId: null, counted: 0 },
      { productId: 'p2', variantId: null, counted: 4 },
      { productId: 'p3', variantId: 'v3', counted: 7 },
    ]);
  });

  it('shows the difference with its sign, and a dash before counting', () => {
    const entry = (text: string) => ({ productId: 'p', variantId: null, text });
    expect(differenceText(5, undefined)).toEqual({ text: '—', diff: null });
    expect(differenceText(5, entry('8'))).toEqual({ text: '+3', diff: 3 });
    expect(differenceText(5, entry('2'))).toEqual({ text: '-3', diff: -3 });
    expect(differenceText(5, entry('5'))).toEqual({ text: '0', diff: 0 });
  });
});
