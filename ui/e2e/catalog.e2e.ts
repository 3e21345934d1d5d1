// Catalogue and stock through the real program: a shop, a category, a product with colours and
// sizes, finding it by an Arabic-Indic barcode, an adjustment, a stocktake by scanner and the
// stock card; database texts stay text.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { startApp, stopApp, type AppUnderTest } from './support/app';
import { screenshot } from './support/browser';
import { keyBurst } from './support/keys';
import type { RunningProgram } from './support/program';
import { expectToast, openScreen, setUpShop } from './support/shop';

const PRODUCT = 'قميص قطني';
const BARCODE = '6111234567890';
const RED_BARCODE = '6111234567807';
const HOSTILE_NAME = '<img src=x onerror=alert(1)>';

const toArabicIndic = (digits: string) => digits.replace(/[0-9]/g, (d) => String.fromCharCode(0x660 + Number(d)));

function field(scope: Locator, label: string, tag: 'input' | 'select' = 'input'): Locator {
  return scope.locator('label.field').filter({ has: scope.page().getByText(label, { exact: true }) }).locator(tag);
}

function tableRow(page: Page, name: string): Locator {
  return page.locator('.data-table tbody tr').filter({ has: page.getByText(name, { exact: true }) });
}

let program: RunningProgram;
let app: AppUnderTest;
let page: Page;

beforeAll(async () => {
  app = await startApp();
  ({ program, page } = app);
});

afterAll(() => stopApp(app));

describe('catalogue and stock', () => {
  it('sets up a shop', async () => {
    await setUpShop(page);
  });

  it('creates a category and a product with an opening quantity, a colour and a size', async () => {
    await openScreen(page, 'المنتجات');
    await page.getByRole('button', { name: 'الفئات' }).click();
    const categories = page.getByRole('dialog', { name: 'الفئات' });
    await categories.getByPlaceholder('اسم الفئة').fill('ملابس');
    await categories.getByRole('button', { name: 'إضافة' }).click();
    await categories.getByText('ملابس', { exact: true }).waitFor();
    await screenshot(page, 'categories-dialog');
    await categories.getByRole('button', { name: 'إغلاق' }).click();

    // A new product starts in the category being shown.
    await page.getByRole('combobox', { name: 'الفئة' }).selectOption({ label: 'ملابس' });
    await page.getByRole('button', { name: 'منتج جديد' }).click();
    const dialog = page.getByRole('dialog', { name: 'منتج جديد' });
    await field(dialog, 'الاسم').fill(PRODUCT);
    expect(await field(dialog, 'الفئة', 'select').locator('option:checked').textContent()).toBe('ملابس');
    await field(dialog, 'الباركود').fill(BARCODE);
    await field(dialog, 'ثمن البيع (DH)').fill('149,90');
    await field(dialog, 'التكلفة (متوسط مرجّح)').fill('90');
    await field(dialog, 'الكمية الافتتاحية').fill('12');
    await dialog.getByRole('button', { name: 'حفظ' }).click();
    await expectToast(page, 'تم حفظ المنتج');

    // Saving a new product reopens it, so that colours and sizes can be added.
    const edit = page.getByRole('dialog', { name: 'تعديل المنتج' });
    await edit.getByText('الألوان والمقاسات (كل خيار له مخزونه)').waitFor();
    const name = edit.getByPlaceholder('الاسم (أحمر، XL…)');
    await name.fill('أحمر');
    await edit.getByPlaceholder('كمية').fill('5');
    await edit.getByPlaceholder('باركود').fill(RED_BARCODE);
    await edit.getByRole('button', { name: 'إضافة' }).click();
    await edit.locator('.plain-row', { hasText: 'أحمر' }).waitFor();
    expect(await name.inputValue()).toBe('');
    await edit.getByRole('combobox', { name: 'النوع' }).selectOption('size');
    await name.fill('XL');
    await edit.getByPlaceholder('كمية').fill('4');
    await edit.getByRole('button', { name: 'إضافة' }).click();
    await edit.locator('.plain-row', { hasText: 'XL' }).waitFor();
    expect(await edit.locator('.plain-row').allInnerTexts()).toEqual([
      expect.stringMatching(/لون\s+أحمر\s+6111234567807\s+5/),
      expect.stringMatching(/مقاس\s+XL\s+4/),
    ]);
    // The add row keeps the last kind.
    expect(await edit.getByRole('combobox', { name: 'النوع' }).inputValue()).toBe('size');
    await screenshot(page, 'product-dialog');
    await edit.getByRole('button', { name: 'إغلاق' }).click();

    const row = tableRow(page, PRODUCT);
    await expect.poll(() => row.innerText()).toMatch(/2 خيار/);
    const cells = (await row.locator('td').allInnerTexts()).map((c) => c.trim());
    expect(cells[0]).toMatch(new RegExp(`^${PRODUCT}\\s+2 خيار$`));
    expect(cells.slice(1)).toEqual(['ملابس', BARCODE, '149,90 DH', '90,00 DH', '40%', '12']);
  });

  it('finds the product by its barcode typed in Arabic-Indic digits and remembers the sort', async () => {
    await page.getByRole('combobox', { name: 'الفئة' }).selectOption({ label: 'كل الفئات' });
    await page.getByPlaceholder('بحث بالاسم، الباركود…').fill(toArabicIndic(BARCODE));
    await expect.poll(() => page.locator('.data-table tbody tr').count()).toBe(1);
    await tableRow(page, PRODUCT).waitFor();
    expect(await page.locator('.count-pill').innerText()).toBe('1');
    await page.getByPlaceholder('بحث بالاسم، الباركود…').fill('');

    await page.getByRole('combobox', { name: 'الترتيب' }).selectOption('recent');
    await expect.poll(() => program.bridge('loadSortChoice', { screen: 'products' })).toBe('recent');
  });

  it('adjusts the stock of the product', async () => {
    await openScreen(page, 'المخزون');
    await tableRow(page, PRODUCT).getByRole('button', { name: 'تعديل' }).click();
    const dialog = page.getByRole('dialog', { name: `تعديل مخزون: ${PRODUCT}` });
    // The variants arrive after the dialog opens.
    await expect.poll(() => field(dialog, 'العنصر', 'select').locator('option').allInnerTexts()).toEqual([
      'المنتج (12)',
      'أحمر (5)',
      'XL (4)',
    ]);
    await dialog.getByPlaceholder('-2').fill('-2');
    await field(dialog, 'السبب', 'select').selectOption('damage');
    await field(dialog, 'ملاحظة').fill('تمزق');
    await screenshot(page, 'adjustment-dialog');
    await dialog.getByRole('button', { name: 'حفظ' }).click();
    await expectToast(page, 'تم تعديل المخزون');
    await expect.poll(() => tableRow(page, PRODUCT).locator('td').nth(1).innerText()).toBe('10');
  });

  it('counts by scanning, keeping the scans out of the focused field', async () => {
    await page.getByRole('tab', { name: 'الجرد' }).click();
    const filter = page.getByPlaceholder('تصفية بالاسم');
    await filter.fill('قميص');
    await filter.focus();

    for (let i = 0; i < 3; i++) await keyBurst(page, BARCODE);
    await keyBurst(page, RED_BARCODE);
    await expectToast(page, `+1 ${PRODUCT} · أحمر`);
    // A scanner on an Arabic layout: Arabic-Indic digits from the digit keys.
    await keyBurst(page, [...BARCODE].map((d) => ({ key: toArabicIndic(d), code: `Digit${d}` })));
    await keyBurst(page, '9999999999999');
    await expectToast(page, 'لا يوجد منتج بهذا الرمز');

    expect(await filter.inputValue()).toBe('قميص');
    const count = (label: string) => page.getByRole('spinbutton', { name: `المعدود: ${label}` });
    await expect.poll(() => count(PRODUCT).inputValue()).toBe('5');
    expect(await count('أحمر').inputValue()).toBe('1');
    expect(await count('XL').inputValue()).toBe('');
    const productRow = page.locator('.stocktake-table tbody tr').first();
    expect((await productRow.locator('td').allInnerTexts()).map((t) => t.trim())).toEqual([PRODUCT, '10', '', '-5']);

    await page.getByRole('checkbox', { name: 'المعدودة فقط' }).check();
    expect(await page.locator('.stocktake-table tbody tr').count()).toBe(2);
    await screenshot(page, 'stocktake');

    await page.getByRole('button', { name: 'اعتماد الجرد (2)' }).click();
    await expectToast(page, 'تم اعتماد الجرد: 2 عنصر تم تصحيحه');
    await expect.poll(() => page.getByRole('button', { name: 'اعتماد الجرد (0)' }).isDisabled()).toBe(true);
    await page.getByRole('checkbox', { name: 'المعدودة فقط' }).uncheck();
    await filter.fill('');
  });

  it('shows the movements with their balances on the stock card', async () => {
    await page.getByRole('tab', { name: 'الكميات' }).click();
    await tableRow(page, PRODUCT).getByText(PRODUCT, { exact: true }).click();
    const card = page.getByRole('dialog', { name: `بطاقة المخزون: ${PRODUCT}` });
    await card.locator('.data-table tbody tr').first().waitFor();
    const movements = await card.locator('.data-table').first().locator('tbody tr').evaluateAll((rows) =>
      rows.map((r) => [...r.querySelectorAll('td')].slice(1).map((td) => td.textContent!.trim())),
    );
    expect(movements).toEqual([
      ['جرد', '-5', '5'],
      ['تالف', '-2', '10'],
      ['رصيد افتتاحي', '+12', '12'],
    ]);
    const figures = await card.locator('.stat').evaluateAll((stats) =>
      stats.map((s) => `${s.querySelector('.stat-label')!.textContent} ${s.querySelector('.stat-value')!.textContent}`),
    );
    expect(figures).toEqual(
      expect.arrayContaining(['المنتج 5', 'أحمر 1', 'XL 4', 'تعديلات وجرد -7', 'مشتريات 0', 'قيمة المخزون 450,00 DH']),
    );
    await screenshot(page, 'stock-card');
    await card.getByRole('button', { name: 'إغلاق' }).click();
  });

  it('shows a product name made of markup as text on the products and stock screens', async () => {
    await openScreen(page, 'المنتجات');
    await page.getByRole('button', { name: 'منتج جديد' }).click();
    const dialog = page.getByRole('dialog', { name: 'منتج جديد' });
    await field(dialog, 'الاسم').fill(HOSTILE_NAME);
    await field(dialog, 'ثمن البيع (DH)').fill('5');
    await field(dialog, 'الكمية الافتتاحية').fill('3');
    await dialog.getByRole('button', { name: 'حفظ' }).click();
    await page.getByRole('dialog', { name: 'تعديل المنتج' }).getByRole('button', { name: 'إغلاق' }).click();

    await tableRow(page, HOSTILE_NAME).waitFor();
    expect(await page.locator('img[src="x"]').count()).toBe(0);
    await screenshot(page, 'products');

    await openScreen(page, 'المخزون');
    await tableRow(page, HOSTILE_NAME).waitFor();
    expect(await page.locator('img[src="x"]').count()).toBe(0);
    await screenshot(page, 'stock');
    await page.getByRole('tab', { name: 'الحركات' }).click();
    await page.locator('.data-table tbody tr', { hasText: HOSTILE_NAME }).first().waitFor();
    await screenshot(page, 'movements');
    expect(await page.locator('img[src="x"]').count()).toBe(0);

    expect(app.dialogs).toEqual([]);
    expect(app.pageErrors).toEqual([]);
  });
});
