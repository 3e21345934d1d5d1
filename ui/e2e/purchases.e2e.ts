// Receiving goods and paying the supplier through the real program: the owner opens the drawer,
// creates a supplier, receives goods by scanning (a known product and an unknown barcode created on
// the spot), pays part now in cash, pays the rest later from the supplier's dialog; the drawer's
// expected cash falls by both payments and the stock card shows the purchase and the new average cost.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { startApp, stopApp, type AppUnderTest } from './support/app';
import { settledScreenshot } from './support/browser';
import { scan } from './support/counter';
import type { RunningProgram } from './support/program';
import { expectedCash, expectToast, openScreen, setUpShop } from './support/shop';

const SUPPLIER = 'شركة الأطلس للتوزيع';
// 10 in stock at 10,00 DH; 10 more bought at 16,00 DH average to 13,00 DH.
const TEA = { name: 'شاي أخضر 500g', barcode: '6111000000103', price: 2000, cost: 1000 };
const NEW_CODE = '6119876543210';
const NEW_NAME = 'كؤوس زجاج';

let program: RunningProgram;
let app: AppUnderTest;
let page: Page;

function field(scope: Locator, label: string, tag: 'input' | 'select' = 'input'): Locator {
  return scope.locator('label.field').filter({ has: scope.page().getByText(label, { exact: true }) }).locator(tag);
}

async function texts(rows: Locator): Promise<string[][]> {
  return rows.evaluateAll((trs) => trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent!.trim())));
}

const head = () => page.locator('.receiving-head');
const lines = () => page.locator('.receiving-table tbody tr');
const supplierRow = () => page.locator('.suppliers-table tbody tr').filter({ has: page.getByText(SUPPLIER, { exact: true }) });

beforeAll(async () => {
  app = await startApp();
  ({ program, page } = app);
});

afterAll(() => stopApp(app));

describe('suppliers and purchases', () => {
  it('the owner opens the drawer and creates a supplier', async () => {
    await setUpShop(page);
    await program.bridge('saveProduct', { ...TEA, trackStock: true, openingQty: 10 });
    await program.bridge('openSession', { openingCash: 100000 });
    await expect.poll(() => expectedCash(page)).toBe('1 000,00 DH');

    await openScreen(page, 'الموردون');
    await page.getByText('لا يوجد موردون').waitFor();
    await page.getByRole('button', { name: 'مورد جديد' }).click();
    const dialog = page.getByRole('dialog', { name: 'مورد جديد' });
    await field(dialog, 'الاسم').fill(SUPPLIER);
    await field(dialog, 'الهاتف').fill('05 22 33 44 55');
    await dialog.getByRole('button', { name: 'حفظ' }).click();
    await expectToast(page, 'تم الحفظ');
    await expect.poll(async () => texts(supplierRow())).toEqual([[SUPPLIER, '0522334455', '—', '']]);
  });

  it('receives goods by scanning, with an unknown barcode created on the spot', async () => {
    await page.locator('.stat', { hasText: 'لاستلام بضاعة' }).getByRole('button', { name: 'المخزون ← استلام بضاعة' }).click();
    await page.getByRole('tab', { name: 'استلام بضاعة', selected: true }).waitFor();
    await page.getByText('امسح البضاعة المستلمة واحدة تلو الأخرى، أو ابحث بالاسم').waitFor();
    await field(head(), 'المورد', 'select').selectOption({ label: SUPPLIER });
    await field(head(), 'رقم فاتورة المورد').fill('F-2291');

    // The first scan adds a line at the current cost; the next ones add a unit each.
    for (let i = 0; i < 3; i++) await scan(page, TEA.barcode);
    await expect.poll(() => page.getByRole('spinbutton', { name: `الكمية: ${TEA.name}` }).inputValue()).toBe('3');
    const cost = page.getByRole('textbox', { name: `ثمن الشراء: ${TEA.name}` });
    expect(await cost.inputValue()).toBe('10');
    await page.getByRole('spinbutton', { name: `الكمية: ${TEA.name}` }).fill('10');
    await cost.fill('16');

    await scan(page, NEW_CODE);
    const create = page.getByRole('dialog', { name: 'منتج جديد' });
    expect(await create.locator('.note').innerText()).toBe(
      `الباركود ${NEW_CODE} غير موجود. أنشئ المنتج وسيُضاف مباشرة لفاتورة الاستلام.`,
    );
    await field(create, 'الاسم').fill(NEW_NAME);
    await field(create, 'ثمن البيع').fill('12');
    await field(create, 'ثمن الشراء').fill('5');
    await create.getByRole('button', { name: 'إنشاء وإضافة' }).click();
    await expectToast(page, 'تم إنشاء المنتج');
    await create.waitFor({ state: 'detached' });

    await expect.poll(async () => texts(lines())).toEqual([
      [`${TEA.name}التكلفة الحالية 10,00 DH`, '—', '', '', '20,00 DH', '20%', '160,00 DH', ''],
      [`${NEW_NAME}التكلفة الحالية 5,00 DH`, '—', '', '', '12,00 DH', '58%', '5,00 DH', ''],
    ]);
    expect(await page.locator('.receiving-total').innerText()).toBe('الإجمالي: 165,00 DH · 11 وحدة');
    const paid = field(head(), 'المدفوع الآن (فارغ = الكل)');
    expect(await paid.getAttribute('placeholder')).toBe('165');
    await paid.fill('65');
    await settledScreenshot(page, 'purchases-receiving');

    await page.getByRole('button', { name: 'تأكيد الاستلام' }).click();
    await expectToast(page, 'تم استلام البضاعة: تحديث المخزون والتكلفة المتوسطة');
    await page.getByText('امسح البضاعة المستلمة واحدة تلو الأخرى، أو ابحث بالاسم').waitFor();
    // Ready for the next delivery of the same supplier.
    expect(await paid.inputValue()).toBe('');
    expect(await field(head(), 'رقم فاتورة المورد').inputValue()).toBe('');
    expect(await field(head(), 'المورد', 'select').locator('option:checked').innerText()).toBe(SUPPLIER);
    expect(await field(head(), 'طريقة الدفع', 'select').inputValue()).toBe('cash');
    expect(await page.getByRole('button', { name: 'تأكيد الاستلام' }).isDisabled()).toBe(true);
  });

  it('the supplier is owed the rest, and is paid it in cash', async () => {
    await openScreen(page, 'الموردون');
    await expect.poll(async () => texts(supplierRow())).toEqual([[SUPPLIER, '0522334455', '100,00 DH', '']]);
    const stats = await page.locator('.stat').allInnerTexts();
    expect(stats.map((s) => s.replace(/\s+/g, ' ').trim())).toEqual([
      'الموردون 1',
      'ديون علينا للموردين 100,00 DH',
      'لاستلام بضاعة المخزون ← استلام بضاعة',
    ]);
    await settledScreenshot(page, 'purchases-suppliers');

    await supplierRow().getByText(SUPPLIER, { exact: true }).click();
    const dialog = page.getByRole('dialog', { name: SUPPLIER });
    const owed = dialog.locator('.stat', { hasText: 'المستحق للمورد' }).locator('.stat-value');
    await expect.poll(() => owed.innerText()).toBe('100,00 DH');
    const purchases = dialog.locator('.supplier-table', { hasText: 'المشتريات' }).locator('tbody tr');
    await expect.poll(async () => (await texts(purchases)).map((r) => [r[0], r[2], r[3]])).toEqual([['1', '165,00 DH', '65,00 DH']]);
    const ledger = dialog.locator('.supplier-table', { hasText: 'كشف الحساب' }).locator('tbody tr');
    await expect.poll(async () => (await texts(ledger)).map((r) => r.slice(1))).toEqual([
      ['دفعة · نقداً', '-65,00 DH'],
      ['فاتورة شراء', '+165,00 DH'],
    ]);

    const amount = dialog.getByRole('textbox', { name: 'مبلغ الدفعة' });
    expect(await amount.getAttribute('placeholder')).toBe('100');
    const pay = dialog.getByRole('button', { name: 'دفع', exact: true });
    expect(await pay.isDisabled()).toBe(true);
    await settledScreenshot(page, 'purchases-supplier-dialog');

    // More than the debt is refused with the core's words, and nothing changes.
    await amount.fill('100,01');
    await pay.click();
    await expectToast(page, 'المبلغ أكبر من الدين المستحق للمورد.');
    expect(await owed.innerText()).toBe('100,00 DH');

    await amount.fill('100');
    await pay.click();
    await expectToast(page, 'تم تسجيل الدفعة');
    await expect.poll(() => owed.innerText()).toBe('0,00 DH');
    await expect.poll(() => ledger.count()).toBe(3);
    expect((await texts(ledger))[0]!.slice(1)).toEqual(['دفعة · نقداً', '-100,00 DH']);
    expect(await dialog.getByRole('button', { name: 'دفع', exact: true }).count()).toBe(0);
    await dialog.getByRole('button', { name: 'إغلاق' }).click();
    await expect.poll(async () => texts(supplierRow())).toEqual([[SUPPLIER, '0522334455', '—', '']]);
  });

  it('both cash payments left the open drawer', async () => {
    // 1 000 − 65 − 100.
    await expect.poll(() => expectedCash(page)).toBe('835,00 DH');
  });

  it('the stock card shows the purchase and the new average cost', async () => {
    await openScreen(page, 'المخزون');
    await page.locator('.data-table tbody tr', { hasText: TEA.name }).click();
    const card = page.getByRole('dialog', { name: `بطاقة المخزون: ${TEA.name}` });
    const figure = (label: string) => card.locator('.stat', { has: page.getByText(label, { exact: true }) }).locator('.stat-value');
    await expect.poll(() => figure('المنتج').innerText()).toBe('20');
    expect(await figure('مشتريات').innerText()).toBe('+10');
    expect(await figure('التكلفة المتوسطة').innerText()).toBe('13,00 DH');
    expect(await figure('آخر ثمن شراء').innerText()).toBe('16,00 DH');
    const bought = await texts(card.locator('.section-title:text("سجل الشراء") + .table-wrap tbody tr'));
    expect(bought.map((r) => r.slice(1))).toEqual([[SUPPLIER, '10', '16,00 DH']]);
  });

  it('left no page errors', () => {
    expect(app.pageErrors).toEqual([]);
    expect(app.consoleErrors).toEqual([]);
  });
});
