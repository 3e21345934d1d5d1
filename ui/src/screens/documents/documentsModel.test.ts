import { describe, expect, it } from 'vitest';
import type { ProductListRow } from '../../bridge/commands';
import type { DocumentLineRow, DocumentStatus, DocumentType } from '../../bridge/documentTypes';
import {
  blankRow,
  documentActions,
  figuresByRow,
  lineInputs,
  percentToBp,
  placeProduct,
  rowFromLine,
  type DocumentAction,
  type EditorRow,
} from './documentsModel';

describe('percent text to basis points', () => {
  it.each([
    ['5,5', 550],
    ['5.5', 550],
    ['20', 2000],
    ['0,07', 7],
    ['4.35', 435],
    ['1.005', 101],
    [' 10 % ', 1000],
    ['', 0],
    ['  ', 0],
    ['-5', -500],
    ['abc', null],
    ['5,5,5', null],
  ])('%j gives %j', (text, bp) => {
    expect(percentToBp(text)).toBe(bp);
  });
});

describe('the viewer offers per type and status', () => {
  const cases: [DocumentType, DocumentStatus, DocumentAction[]][] = [
    ['quote', 'draft', ['edit', 'markSent', 'convert', 'accept', 'reject', 'duplicate', 'cancel']],
    ['quote', 'sent', ['edit', 'convert', 'accept', 'reject', 'duplicate', 'cancel']],
    ['quote', 'accepted', ['convert', 'duplicate', 'cancel']],
    ['quote', 'rejected', ['duplicate', 'cancel']],
    ['quote', 'invoiced', ['duplicate']],
    ['quote', 'cancelled', ['duplicate']],
    ['invoice', 'draft', ['edit', 'issue', 'duplicate', 'duplicateAsQuote', 'cancel']],
    ['invoice', 'issued', ['pay', 'duplicate', 'duplicateAsQuote', 'cancel']],
    ['invoice', 'paid', ['duplicate', 'duplicateAsQuote']],
    ['invoice', 'cancelled', ['duplicate', 'duplicateAsQuote']],
  ];
  it.each(cases)('%s %s', (type, status, actions) => {
    expect(documentActions(type, status)).toEqual(actions);
  });
});

const row = (changes: Partial<EditorRow>): EditorRow => ({ ...blankRow(2000), ...changes });

describe('editor rows to the lines sent', () => {
  it('drop rows without a designation and send the rest as typed, prices in centimes, percents in basis points', () => {
    const lines = lineInputs([
      row({ name: '  Conseil  ', description: ' Audit ', unit: ' h ', qty: ' 1,5 ', price: '1 234,56', discount: '5,5', vat: '20' }),
      row({ name: '   ', price: '99' }),
      row({ name: 'Vis', productId: 'p1', qty: '0.0004', price: '', vat: '0' }),
    ]);
    expect(lines).toEqual([
      { name: 'Conseil', description: 'Audit', unit: 'h', qty: '1,5', unitPrice: 123456, discountBp: 550, taxRate: 2000 },
      { name: 'Vis', productId: 'p1', qty: '0.0004', unitPrice: 0, discountBp: 0, taxRate: 0 },
    ]);
  });

  it('refuse a percent that is not a number, naming the line', () => {
    expect(() => lineInputs([row({ name: 'Vis', discount: 'x' })])).toThrow('«Vis»');
  });

  it('start a blank row with the default VAT as a whole percent', () => {
    expect(blankRow(2000)).toMatchObject({ qty: '1', vat: '20', name: '' });
    expect(blankRow(550)).toMatchObject({ vat: '6' });
    expect(blankRow(0)).toMatchObject({ vat: '0' });
  });

  it('prefill an edited line so that it is sent back unchanged', () => {
    const stored: DocumentLineRow = {
      id: 'l1',
      position: 1,
      product_id: 'p1',
      name: 'Prestation',
      description: '',
      unit: 'h',
      qty_milli: 1500,
      unit_price: 123405,
      discount_bp: 550,
      tax_rate: 1000,
      tax: 0,
      total: 0,
    };
    const prefilled = rowFromLine(stored);
    expect(prefilled).toMatchObject({ qty: '1.5', price: '1234.05', discount: '5.5', vat: '10' });
    expect(lineInputs([prefilled])).toEqual([
      { name: 'Prestation', productId: 'p1', unit: 'h', qty: '1.5', unitPrice: 123405, discountBp: 550, taxRate: 1000 },
    ]);
  });

  it('give each named row the figures of its place among the lines sent, past blank rows', () => {
    const rows = [row({ name: 'A' }), row({}), row({ name: 'B' })];
    const figure = (position: number, total: number) =>
      ({ position, qtyMilli: 1000, gross: total, discount: 0, discountBp: 0, taxRate: 0, tax: 0, total, net: total });
    const byRow = figuresByRow(rows, [figure(1, 100), figure(2, 250)]);
    expect(byRow.get(rows[0]!.key)?.total).toBe(100);
    expect(byRow.has(rows[1]!.key)).toBe(false);
    expect(byRow.get(rows[2]!.key)?.total).toBe(250);
  });

  it('put a chosen product in the first row without a designation, else in a new row', () => {
    const product = { id: 'p9', name: 'Huile', price: 4550, tax_rate: 1400, unit: 'L' } as ProductListRow;
    const filled = row({ name: 'Vis' });
    const blank = row({});
    const placed = placeProduct([filled, blank], product);
    expect(placed).toHaveLength(2);
    expect(placed[1]).toMatchObject({ key: blank.key, productId: 'p9', name: 'Huile', price: '45.50', vat: '14', unit: 'L', qty: '1' });
    expect(placeProduct([filled], product)).toHaveLength(2);
  });
});
