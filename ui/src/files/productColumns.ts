// The columns of a products file: the name of each field the core's import reads, the header this
// program writes for it, and the headers a shop's own file may carry for it (Arabic, French,
// English), by which the import guesses what each column holds.

import type { ImportField } from '../bridge/commands';
import type { Table, TableColumn } from './tableFile';

export type ProductField = ImportField;

interface FieldColumn {
  field: ProductField;
  header: string;
  numeric?: boolean;
  names: string[];
}

export const PRODUCT_COLUMNS: readonly FieldColumn[] = [
  {
    field: 'name',
    header: 'الاسم',
    names: ['اسم', 'اسم المنتج', 'المنتج', 'السلعة', 'nom', 'nom du produit', 'produit', 'designation', 'libelle', 'article', 'name', 'product', 'product name', 'item'],
  },
  { field: 'category', header: 'الفئة', names: ['فئة', 'الصنف', 'categorie', 'famille', 'rayon', 'category'] },
  {
    field: 'barcode',
    header: 'الباركود',
    names: ['باركود', 'الرمز الشريطي', 'code barre', 'code barres', 'code-barres', 'code-barre', 'ean', 'ean13', 'gtin', 'barcode'],
  },
  { field: 'sku', header: 'المرجع (SKU)', names: ['المرجع', 'مرجع', 'reference', 'ref', 'code article', 'sku'] },
  {
    field: 'price',
    header: 'ثمن البيع',
    numeric: true,
    names: ['الثمن', 'السعر', 'سعر البيع', 'prix', 'prix de vente', 'prix vente', 'pv', 'price', 'sale price', 'selling price'],
  },
  {
    field: 'cost',
    header: 'التكلفة',
    numeric: true,
    names: ['ثمن الشراء', 'سعر الشراء', 'تكلفة', 'cout', "prix d'achat", 'prix achat', 'pa', 'cost', 'purchase price', 'unit cost'],
  },
  { field: 'taxRate', header: 'الضريبة %', numeric: true, names: ['الضريبة', 'ضريبة', 'tva', 'taxe', 'tax', 'vat', 'tax rate'] },
  {
    field: 'quantity',
    header: 'الكمية',
    numeric: true,
    names: ['كمية', 'الكمية الافتتاحية', 'المخزون', 'quantite', 'qte', 'stock', 'qty', 'quantity'],
  },
  {
    field: 'lowStock',
    header: 'حد التنبيه',
    numeric: true,
    names: ['seuil', "seuil d'alerte", 'stock minimum', 'stock min', 'low stock', 'reorder level', 'min stock'],
  },
  { field: 'unit', header: 'الوحدة', names: ['وحدة', 'unite', 'unit'] },
  { field: 'variantKind', header: 'نوع الخيار', names: ['type de variante', 'type variante', 'variant type', 'option type'] },
  { field: 'variantName', header: 'الخيار', names: ['خيار', 'variante', 'variant', 'option'] },
  { field: 'priceDelta', header: 'فرق الثمن', numeric: true, names: ['supplement', 'price delta', 'extra price'] },
];

/** For each column of the file, the field it fills, or '' when it is left out. */
export type ColumnMapping = (ProductField | '')[];

/** A header reduced to what tells it apart: lower case, no accents or Arabic vowel marks, no units or signs. */
export function headerKey(header: string): string {
  return header
    .normalize('NFD')
    .replace(/[\u0300-\u036f\u064b-\u065f\u0670]/g, '')
    .toLowerCase()
    .replace(/\((dh|mad|%|ttc|ht)\)|\b(dh|mad|ttc|ht)\b|%|[()_.:]/g, ' ')
    .replace(/[’`]/g, "'")
    .replace(/\s+/g, ' ')
    .trim();
}

/**
 * What each header most likely holds: a header equal to a known name wins over one that only
 * contains it, a longer name over a shorter; each field goes to one column at most.
 */
export function guessMapping(headers: string[]): ColumnMapping {
  const candidates: { column: number; field: ProductField; score: number }[] = [];
  headers.forEach((header, column) => {
    const key = headerKey(header);
    if (!key) return;
    for (const c of PRODUCT_COLUMNS) {
      for (const name of [headerKey(c.header), ...c.names.map(headerKey)]) {
        if (key === name) candidates.push({ column, field: c.field, score: 1000 + name.length });
        else if (` ${key} `.includes(` ${name} `)) candidates.push({ column, field: c.field, score: name.length });
      }
    }
  });
  candidates.sort((a, b) => b.score - a.score || a.column - b.column);
  const mapping: ColumnMapping = headers.map(() => '');
  const taken = new Set<ProductField>();
  for (const c of candidates) {
    if (mapping[c.column] || taken.has(c.field)) continue;
    mapping[c.column] = c.field;
    taken.add(c.field);
  }
  return mapping;
}

/** A line for the core's import: the mapped cells that are not blank. */
export type ImportLine = Partial<Record<ProductField, string>>;

/** The lines after the header, with the file's line number of each (for the core's errors). */
export function importLines(table: Table, mapping: ColumnMapping): { lines: ImportLine[]; fileLines: number[] } {
  const lines: ImportLine[] = [];
  const fileLines: number[] = [];
  for (const row of table.slice(1)) {
    const line: ImportLine = {};
    mapping.forEach((field, column) => {
      const cell = row.cells[column]?.trim() ?? '';
      if (field && cell) line[field] = cell;
    });
    lines.push(line);
    fileLines.push(row.line);
  }
  return { lines, fileLines };
}

/** The columns this program writes for the rows the core exported (costs only when it gave them). */
export function productExportColumns(rows: Record<string, string>[]): (TableColumn & { key: string })[] {
  const withCost = rows.some((row) => 'cost' in row);
  return PRODUCT_COLUMNS.filter((c) => withCost || c.field !== 'cost').map((c) => ({
    key: c.field,
    header: c.header,
    numeric: c.numeric,
  }));
}
