// Products in and out of files through the real program: a CSV with a bad line writes nothing and
// names the line; the corrected file brings three products (one with a colour) into the list; the
// catalogue goes out as an Excel workbook that reads back.

import ExcelJS from 'exceljs';
import { readFileSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startApp, stopApp, type AppUnderTest } from './support/app';
import { expectToast, openScreen, setUpShop } from './support/shop';

const HEADER = 'الاسم;الفئة;الباركود;ثمن البيع;الكمية;نوع الخيار;الخيار';
const GOOD = [
  HEADER,
  'شاي أخضر;مشروبات;6111000000011;12,50;10;;',
  '"سكر ""الأطلس""";;6111000000028;9.5;;;',
  'قميص;ملابس;;80;;;',
  'قميص;;6111000000035;;5;لون;أحمر',
];
const BAD = [...GOOD.slice(0, 3), 'زيت;;;ثمن;3;;', ...GOOD.slice(3)];

let app: AppUnderTest;
let page: Page;

beforeAll(async () => {
  app = await startApp();
  ({ page } = app);
});

afterAll(() => stopApp(app));

async function importFile(lines: string[]) {
  await page.getByRole('button', { name: 'استيراد', exact: true }).click();
  const dialog = page.getByRole('dialog', { name: 'استيراد منتجات' });
  await dialog.getByLabel('ملف المنتجات').setInputFiles({
    name: 'produits.csv',
    mimeType: 'text/csv',
    buffer: Buffer.from('\uFEFF' + lines.join('\r\n'), 'utf8'),
  });
  await dialog.getByText(`${lines.length - 1} سطر`).waitFor();
  // The columns were recognised from their headers.
  expect(await dialog.getByRole('combobox', { name: 'عمود نوع الخيار' }).inputValue()).toBe('variantKind');
  await dialog.getByRole('button', { name: 'استيراد', exact: true }).click();
  return dialog;
}

describe('products import and export', () => {
  it('sets up a shop', async () => {
    await setUpShop(page);
    await openScreen(page, 'المنتجات');
  });

  it('refuses a file with a bad line, naming it, and writes nothing', async () => {
    const dialog = await importFile(BAD);
    const errors = dialog.getByRole('alert');
    await errors.getByText('لم يُستورد أي شيء: 1 سطر فيه خطأ.').waitFor();
    expect(await errors.locator('li').allTextContents()).toEqual(['السطر 4: ثمن البيع غير صالح.']);
    await page.screenshot({ path: '/tmp/import-e2e-bad-line.png' });
    await dialog.getByRole('button', { name: 'إغلاق' }).click();
    await page.getByText('لا توجد منتجات بعد').waitFor();
  });

  it('imports three products, one with a colour, and lists them', async () => {
    await importFile(GOOD);
    await expectToast(page, 'تم استيراد 3 منتج');
    const rows = page.locator('.data-table tbody tr');
    await expect.poll(() => rows.count()).toBe(3);
    const shirt = rows.filter({ hasText: 'قميص' });
    await shirt.getByText('1 خيار').waitFor();
    expect(await rows.filter({ hasText: 'شاي أخضر' }).textContent()).toContain('6111000000011');
    await rows.filter({ hasText: 'سكر "الأطلس"' }).waitFor();
    await page.screenshot({ path: '/tmp/import-e2e-list.png' });
  });

  it('exports the catalogue as an Excel workbook', async () => {
    await page.getByRole('button', { name: 'تصدير', exact: true }).click();
    const download = page.waitForEvent('download');
    await page.getByRole('dialog', { name: 'تصدير: المنتجات' }).getByRole('button', { name: 'ملف Excel (.xlsx)' }).click();
    const file = await download;
    expect(file.suggestedFilename()).toMatch(/^products-\d{4}-\d{2}-\d{2}\.xlsx$/);
    const book = new ExcelJS.Workbook();
    const bytes = readFileSync((await file.path())!);
    await book.xlsx.load(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer);
    const sheet = book.worksheets[0]!;
    expect(sheet.getRow(1).getCell(1).value).toBe('الاسم');
    const names: unknown[] = [];
    sheet.eachRow((row, n) => n > 1 && names.push(row.getCell(1).value));
    expect(names).toEqual(['سكر "الأطلس"', 'شاي أخضر', 'قميص', 'قميص']);
    await expectToast(page, 'تم التصدير');
  });
});
