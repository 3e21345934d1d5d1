import ExcelJS from 'exceljs';
import { describe, expect, it } from 'vitest';
import { readTableFile, writeCsv, writeXlsx } from './tableFile';

const bytes = (text: string) => new TextEncoder().encode(text).buffer as ArrayBuffer;
const cells = (table: { cells: string[] }[]) => table.map((row) => row.cells);

describe('readTableFile: CSV', () => {
  it('reads a semicolon file with a byte order mark, quoted fields and blank lines', async () => {
    const text = '\uFEFFالاسم;الثمن;ملاحظة\r\n"Thé ""vert""";12,50;"a;b\nc"\r\n\r\n;;\r\nقهوة;30;\r\n';
    const table = await readTableFile('products.csv', bytes(text));
    expect(cells(table)).toEqual([
      ['الاسم', 'الثمن', 'ملاحظة'],
      ['Thé "vert"', '12,50', 'a;b\nc'],
      ['قهوة', '30', ''],
    ]);
    expect(table.map((row) => row.line)).toEqual([1, 2, 5]);
  });

  it('reads a comma file, and one saved in the Arabic Windows code page', async () => {
    expect(cells(await readTableFile('a.CSV', bytes('name,price\n"Sucre, 1kg",9.5\n')))).toEqual([
      ['name', 'price'],
      ['Sucre, 1kg', '9.5'],
    ]);
    // "اسم;é" in Windows-1256.
    const legacy = new Uint8Array([0xc7, 0xd3, 0xe3, 0x3b, 0xe9, 0x0a, 0x31, 0x3b, 0x32]).buffer;
    expect(cells(await readTableFile('old.csv', legacy))).toEqual([
      ['اسم', 'é'],
      ['1', '2'],
    ]);
  });

  it('refuses a file of another kind', async () => {
    await expect(readTableFile('photo.png', bytes('x'))).rejects.toThrow('نوع الملف غير مدعوم');
  });
});

describe('readTableFile: Excel', () => {
  it('reads the first sheet as the texts it shows', async () => {
    const book = new ExcelJS.Workbook();
    const sheet = book.addWorksheet('منتجات');
    sheet.addRow(['الاسم', 'الثمن', 'الضريبة', 'الباركود', 'الكمية']);
    sheet.addRow(['Thé', 12.5, 0.2, '6111111111116', { formula: '2*3', result: 6 }]);
    sheet.addRow([]);
    sheet.addRow([{ richText: [{ text: 'Ca' }, { text: 'fé' }] }, 0.1 + 0.2, 0.055, 6112223334445, 1e21]);
    sheet.getColumn(3).numFmt = '0%';
    const written = await book.xlsx.writeBuffer();

    const table = await readTableFile('products.xlsx', written as ArrayBuffer);
    expect(cells(table)).toEqual([
      ['الاسم', 'الثمن', 'الضريبة', 'الباركود', 'الكمية'],
      ['Thé', '12.5', '20', '6111111111116', '6'],
      ['Café', '0.30000000000000004', '5.5', '6112223334445', '1000000000000000000000'],
    ]);
    expect(table.map((row) => row.line)).toEqual([1, 2, 4]);
  });

  it('refuses a damaged workbook with a message of its own', async () => {
    await expect(readTableFile('x.xlsx', bytes('not a zip'))).rejects.toThrow('تعذرت قراءة ملف Excel');
  });
});

describe('writing', () => {
  const columns = [{ header: 'الاسم' }, { header: 'الثمن', numeric: true }];
  const rows = [
    ['Thé; "vert"', '12.50'],
    ['قهوة', ''],
  ];

  it('writes a CSV that reads back the same', async () => {
    const csv = await writeCsv(columns, rows);
    expect(csv.startsWith('\uFEFFالاسم;الثمن\r\n')).toBe(true);
    expect(cells(await readTableFile('x.csv', bytes(csv)))).toEqual([['الاسم', 'الثمن'], ...rows]);
  });

  it('writes numbers as numbers in Excel', async () => {
    const xlsx = await writeXlsx('المنتجات', columns, rows);
    const book = new ExcelJS.Workbook();
    await book.xlsx.load(xlsx.buffer as ArrayBuffer);
    expect(book.worksheets[0]!.getCell('B2').value).toBe(12.5);
    expect(book.worksheets[0]!.getCell('A2').value).toBe('Thé; "vert"');
    expect(cells(await readTableFile('x.xlsx', xlsx.buffer as ArrayBuffer))).toEqual([
      ['الاسم', 'الثمن'],
      ['Thé; "vert"', '12.5'],
      ['قهوة', ''],
    ]);
  });
});
