// Reading and writing spreadsheet files (CSV and Excel .xlsx) as tables of texts. The parsing and
// writing are the libraries' own; both are loaded only when a file is read or written, so the
// counter's bundle does not carry them.

/** A row of the sheet: its number in the file (1 for the first) and its cells as the file shows them. */
export interface TableRow {
  line: number;
  cells: string[];
}

/** The sheet's rows that are not blank, the header row first. */
export type Table = TableRow[];

export type TableFormat = 'csv' | 'xlsx';

export const TABLE_FILE_ACCEPT = '.csv,.xlsx,text/csv,application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';

/** What a file's name says it holds; null for anything else. */
export function tableFormatOf(name: string): TableFormat | null {
  const lower = name.toLowerCase();
  if (lower.endsWith('.xlsx')) return 'xlsx';
  if (lower.endsWith('.csv') || lower.endsWith('.txt')) return 'csv';
  return null;
}

/** The sheet of a file: the first worksheet of an .xlsx, or a CSV separated by commas, semicolons or tabs. */
export async function readTableFile(name: string, bytes: ArrayBuffer): Promise<Table> {
  const format = tableFormatOf(name);
  if (format === 'xlsx') return readXlsx(bytes);
  if (format === 'csv') return readCsv(csvText(bytes));
  throw new Error('نوع الملف غير مدعوم: اختر ملف CSV أو Excel (.xlsx).');
}

/**
 * UTF-8 (a byte order mark dropped); a file that is not valid UTF-8 was saved by Excel in the
 * machine's own code page, which on an Arabic or French Windows is read rightly as Windows-1256.
 */
function csvText(bytes: ArrayBuffer): string {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder('windows-1256').decode(bytes);
  }
}

async function readCsv(text: string): Promise<Table> {
  const { default: Papa } = await import('papaparse');
  const parsed = Papa.parse<string[]>(text, { delimitersToGuess: [';', ',', '\t', '|'] });
  return withoutBlankRows(parsed.data.map((row, i) => ({ line: i + 1, cells: row.map((cell) => cell.trim()) })));
}

async function readXlsx(bytes: ArrayBuffer): Promise<Table> {
  const ExcelJS = await loadExcel();
  const book = new ExcelJS.Workbook();
  try {
    await book.xlsx.load(bytes);
  } catch {
    throw new Error('تعذرت قراءة ملف Excel: تأكد أنه ملف .xlsx سليم.');
  }
  const sheet = book.worksheets[0];
  if (!sheet) return [];
  const table: Table = [];
  sheet.eachRow({ includeEmpty: true }, (row) => {
    const cells: string[] = [];
    row.eachCell({ includeEmpty: true }, (cell, column) => {
      cells[column - 1] = cellText(cell.value, cell.numFmt);
    });
    table.push({ line: row.number, cells: Array.from(cells, (c) => c ?? '') });
  });
  return withoutBlankRows(table);
}

type ExcelModule = typeof import('exceljs');

async function loadExcel(): Promise<ExcelModule> {
  const loaded = (await import('exceljs')) as ExcelModule & { default?: ExcelModule };
  return loaded.default ?? loaded;
}

/** A cell's value as the text a person reads in it. */
export function cellText(value: unknown, numFmt?: string): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'number') return numFmt?.includes('%') ? percentText(value) : numberText(value);
  if (typeof value === 'string') return value.trim();
  if (typeof value === 'boolean') return value ? '1' : '0';
  if (value instanceof Date) return value.toISOString().slice(0, 10);
  if (typeof value === 'object') {
    const v = value as { richText?: { text: string }[]; text?: unknown; result?: unknown; error?: unknown };
    if (v.richText) return v.richText.map((part) => part.text).join('').trim();
    if ('result' in v) return cellText(v.result, numFmt);
    if (v.text !== undefined) return cellText(v.text, numFmt);
  }
  return '';
}

/** The shortest decimal text of a number, never in exponent form (the core reads plain decimals). */
function numberText(n: number): string {
  const text = String(n);
  if (!/e/i.test(text)) return text;
  return n.toLocaleString('en-US', { useGrouping: false, maximumFractionDigits: 20 });
}

/** A cell shown as a percentage (0.2 shown as 20 %) as the percent figure, moved by text, not by arithmetic. */
function percentText(n: number): string {
  const [int = '0', frac = ''] = numberText(Math.abs(n)).split('.');
  const whole = (int + frac.slice(0, 2).padEnd(2, '0')).replace(/^0+(?=\d)/, '');
  const rest = frac.slice(2);
  return (n < 0 ? '-' : '') + whole + (rest ? `.${rest}` : '');
}

function withoutBlankRows(table: Table): Table {
  return table.filter((row) => row.cells.some((cell) => cell !== ''));
}

/** A column of a written file: its header and whether its texts are numbers (written as numbers in Excel). */
export interface TableColumn {
  header: string;
  numeric?: boolean;
}

/** CSV as the cash book writes it: a byte order mark so that Excel reads UTF-8, and semicolons. */
export async function writeCsv(columns: TableColumn[], rows: string[][]): Promise<string> {
  const { default: Papa } = await import('papaparse');
  return '\uFEFF' + Papa.unparse({ fields: columns.map((c) => c.header), data: rows }, { delimiter: ';', newline: '\r\n' });
}

/** One worksheet, right to left, with a bold header; numeric columns hold numbers. */
export async function writeXlsx(sheetName: string, columns: TableColumn[], rows: string[][]): Promise<Uint8Array> {
  const ExcelJS = await loadExcel();
  const book = new ExcelJS.Workbook();
  const sheet = book.addWorksheet(sheetName, { views: [{ rightToLeft: true, state: 'frozen', ySplit: 1 }] });
  sheet.addRow(columns.map((c) => c.header)).font = { bold: true };
  for (const row of rows) {
    sheet.addRow(row.map((cell, i) => (columns[i]?.numeric && cell !== '' && Number.isFinite(Number(cell)) ? Number(cell) : cell)));
  }
  columns.forEach((c, i) => {
    sheet.getColumn(i + 1).width = Math.max(10, c.header.length + 4);
  });
  return new Uint8Array(await book.xlsx.writeBuffer());
}
