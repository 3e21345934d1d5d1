import { describe, expect, it } from 'vitest';
import { barcodeFormat } from './barcodeSvg';
import {
  clampLabelCount,
  defaultLabelCount,
  LABEL_LAYOUTS,
  labelPages,
  labelsPerPage,
  layoutById,
  pageCount,
} from './labelLayouts';

describe('label layouts', () => {
  it.each([
    ['a4-24', 24, 70, 37],
    ['a4-40', 40, 52.5, 29.7],
    ['a4-14', 14, 99.1, 38.1],
    ['roll-50x30', 1, 50, 30],
  ])('%s holds %i labels of %s×%s mm that fit on its page', (id, perPage, width, height) => {
    const layout = layoutById(id);
    expect(layout.id).toBe(id);
    expect(labelsPerPage(layout)).toBe(perPage);
    expect([layout.labelWidth, layout.labelHeight]).toEqual([width, height]);
    expect(layout.marginLeft * 2 + layout.columns * layout.labelWidth).toBeLessThanOrEqual(layout.pageWidth + 0.01);
    expect(layout.marginTop * 2 + layout.rows * layout.labelHeight).toBeLessThanOrEqual(layout.pageHeight + 0.01);
  });

  it('counts pages, the last one partly filled', () => {
    const sheet = layoutById('a4-24');
    expect([0, 1, 24, 25, 48, 49].map((n) => pageCount(sheet, n))).toEqual([0, 1, 1, 2, 2, 3]);
    expect(pageCount(layoutById('roll-50x30'), 7)).toBe(7);
  });

  it('repeats each item by its count across pages, in order, skipping zero and bad counts', () => {
    const sheet = layoutById('a4-14');
    const pages = labelPages(
      [
        { item: 'a', count: 10 },
        { item: 'b', count: 0 },
        { item: 'c', count: 5.9 },
        { item: 'd', count: Number.NaN },
        { item: 'e', count: -3 },
      ],
      sheet,
    );
    expect(pages.map((p) => p.length)).toEqual([14, 1]);
    expect(pages.flat().join('')).toBe('a'.repeat(10) + 'c'.repeat(5));
    expect(pages.length).toBe(pageCount(sheet, 15));
  });

  it('falls back to the first layout for an unknown id', () => {
    expect(layoutById('nope')).toBe(LABEL_LAYOUTS[0]);
  });
});

describe('label counts', () => {
  it.each([
    [12, 12],
    [0, 0],
    [-4, 0],
    [2.7, 2],
    [500, 500],
    [100_000, 500],
    [null, 1],
  ])('stock %s gives %i labels by default', (qty, expected) => {
    expect(defaultLabelCount(qty)).toBe(expected);
  });

  it('clamps what is typed to a whole number in 0..500', () => {
    expect([3, 3.9, -1, 501, Number.NaN, Infinity].map(clampLabelCount)).toEqual([3, 3, 0, 500, 0, 0]);
  });
});

describe('barcode format', () => {
  it.each([
    ['6111000000014', 'EAN13'],
    ['2123456789010', 'EAN13'],
    // One digit off: the check digit no longer matches.
    ['6111000000015', 'CODE128'],
    ['611100000001', 'CODE128'],
    ['61110000000144', 'CODE128'],
    ['5001', 'CODE128'],
    ['AB-12', 'CODE128'],
    ['٦١١١٠٠٠٠٠٠٠١٤', 'CODE128'],
  ])('%s is drawn as %s', (code, format) => {
    expect(barcodeFormat(code)).toBe(format);
  });
});
