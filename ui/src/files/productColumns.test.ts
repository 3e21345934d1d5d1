import { describe, expect, it } from 'vitest';
import { guessMapping, importLines } from './productColumns';

describe('guessMapping', () => {
  it('recognises the headers of Arabic, French and English files', () => {
    expect(guessMapping(['الاسم', 'الفئة', 'الباركود', 'ثمن البيع', 'التكلفة', 'الضريبة %', 'الكمية', 'نوع الخيار', 'الخيار'])).toEqual([
      'name',
      'category',
      'barcode',
      'price',
      'cost',
      'taxRate',
      'quantity',
      'variantKind',
      'variantName',
    ]);
    expect(
      guessMapping(['Désignation', 'Catégorie', 'Code-barres', 'Réf.', 'Prix de vente TTC (DH)', "Prix d’achat", 'TVA %', 'Qté', "Seuil d'alerte", 'Unité']),
    ).toEqual(['name', 'category', 'barcode', 'sku', 'price', 'cost', 'taxRate', 'quantity', 'lowStock', 'unit']);
    expect(guessMapping(['Product name', 'SKU', 'Barcode', 'Price', 'Cost', 'VAT', 'Stock', 'Variant type', 'Variant'])).toEqual([
      'name',
      'sku',
      'barcode',
      'price',
      'cost',
      'taxRate',
      'quantity',
      'variantKind',
      'variantName',
    ]);
  });

  it('gives each field to one column at most, the closest header first, and leaves strangers out', () => {
    // "Prix" alone would do for the price, but the column named exactly so wins.
    expect(guessMapping(['Prix', 'Prix de vente', 'Couleur préférée', ''])).toEqual(['', 'price', '', '']);
    expect(guessMapping(['Nom du fournisseur', 'Nom'])).toEqual(['', 'name']);
  });
});

describe('importLines', () => {
  it('sends the mapped cells that are not blank, with the line each came from', () => {
    const table = [
      { line: 1, cells: ['Nom', 'Prix', 'Remarque'] },
      { line: 2, cells: ['Thé', ' 12,50 ', 'x'] },
      { line: 4, cells: ['Café', '', 'y'] },
    ];
    expect(importLines(table, ['name', 'price', ''])).toEqual({
      lines: [{ name: 'Thé', price: '12,50' }, { name: 'Café' }],
      fileLines: [2, 4],
    });
  });
});
