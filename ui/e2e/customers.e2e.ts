// Customers through the real program: a manager opens the drawer, creates a customer on the
// customers screen, the customer buys on credit (posted through the bridge: the counter screen
// comes later), pays part of the debt in cash, and the drawer's expected cash rises by it.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { startApp, stopApp, type AppUnderTest } from './support/app';
import { settledScreenshot } from './support/browser';
import type { ShopUser } from './support/counter';
import type { RunningProgram } from './support/program';
import { expectedCash, expectToast, openScreen, setUpShop } from './support/shop';

const MANAGER: ShopUser = { name: 'نادية', role: 'manager', pin: '6666' };
const CUSTOMER = 'فاطمة الزهراء';

let program: RunningProgram;
let app: AppUnderTest;
let page: Page;

function field(scope: Locator, label: string): Locator {
  return scope.locator('label.field').filter({ has: scope.page().getByText(label, { exact: true }) }).locator('input');
}

const customerRow = () => page.locator('.customers-table tbody tr').filter({ has: page.getByText(CUSTOMER, { exact: true }) });

async function cells(row: Locator): Promise<string[]> {
  return (await row.locator('td').allInnerTexts()).map((c) => c.trim());
}

beforeAll(async () => {
  app = await startApp();
  ({ program, page } = app);
});

afterAll(() => stopApp(app));

describe('customers', () => {
  it('a manager signs in and opens the drawer', async () => {
    await setUpShop(page);
    await program.bridge('addUser', MANAGER);
    await page.getByRole('button', { name: 'قفل' }).click();
    const pad = page.locator('.lock .pin-keys');
    for (const digit of MANAGER.pin) await pad.getByRole('button', { name: digit, exact: true }).click();
    await pad.locator('.pin-key-ok').click();
    await page.locator('.rail').waitFor();

    await openScreen(page, 'الصندوق');
    await page.getByPlaceholder('0,00').fill('100');
    await page.getByRole('button', { name: 'فتح', exact: true }).click();
    await expectToast(page, 'تم فتح الصندوق');
    await expect.poll(() => expectedCash(page)).toBe('100,00 DH');
  });

  it('creates a customer, with the phone kept as digits', async () => {
    await openScreen(page, 'الزبناء');
    await page.getByText('لا يوجد زبناء').waitFor();
    await page.getByRole('button', { name: 'زبون جديد' }).click();
    const dialog = page.getByRole('dialog', { name: 'زبون جديد' });
    await field(dialog, 'الاسم').fill(`  ${CUSTOMER} `);
    await field(dialog, 'الهاتف').fill('06 12-34 56 78');
    await field(dialog, 'سقف الكريدي (0 = بدون سقف)').fill('500');
    await dialog.getByRole('button', { name: 'حفظ' }).click();
    await expectToast(page, 'تم الحفظ');
    await dialog.waitFor({ state: 'detached' });
    await expect.poll(async () => cells(customerRow())).toEqual([CUSTOMER, '0612345678', '—', '500,00 DH', '']);
  });

  it('shows the debt of a credit sale in the cards and the table', async () => {
    const [customer] = await program.bridge('listCustomers', { search: CUSTOMER });
    const productId = await program.bridge('saveProduct', { name: 'قفطان', price: 12000, trackStock: false });
    await program.bridge('postSale', {
      lines: [{ productId, qty: 1 }],
      payments: [{ method: 'credit', amount: 12000 }],
      customerId: customer!.id,
    });

    await page.getByRole('checkbox', { name: 'المدينون فقط' }).check();
    await expect.poll(async () => cells(customerRow())).toEqual([CUSTOMER, '0612345678', '120,00 DH', '500,00 DH', '']);
    const stats = await page.locator('.stat').allInnerTexts();
    expect(stats.map((s) => s.replace(/\s+/g, ' ').trim())).toEqual([
      'عدد الزبناء 1',
      'مجموع الديون (الكريدي) 120,00 DH',
      'زبناء مدينون 1',
    ]);
    expect(await customerRow().locator('.badge').getAttribute('class')).toContain('badge-amber');
    await settledScreenshot(page, 'customers');
  });

  it('records a cash payment against the debt and lists it in the ledger', async () => {
    await customerRow().getByText(CUSTOMER, { exact: true }).click();
    const dialog = page.getByRole('dialog', { name: CUSTOMER });
    const debt = dialog.locator('.stat', { hasText: 'الدين الحالي' }).locator('.stat-value');
    expect(await debt.innerText()).toBe('120,00 DH');
    const amount = dialog.getByRole('textbox', { name: 'مبلغ التسديد' });
    expect(await amount.getAttribute('placeholder')).toBe('120');
    const pay = dialog.getByRole('button', { name: 'تسجيل تسديد' });
    expect(await pay.isDisabled()).toBe(true);

    // More than the debt is refused and nothing changes.
    await amount.fill('120,01');
    await pay.click();
    await expectToast(page, 'المبلغ أكبر من دين الزبون.');
    expect(await debt.innerText()).toBe('120,00 DH');

    await amount.fill('45');
    expect(await dialog.getByRole('combobox', { name: 'الطريقة' }).inputValue()).toBe('cash');
    await pay.click();
    await expectToast(page, 'تم تسجيل التسديد');
    await expect.poll(() => debt.innerText()).toBe('75,00 DH');
    expect(await amount.inputValue()).toBe('');

    const ledger = dialog.locator('.data-table tbody tr');
    await expect.poll(() => ledger.count()).toBe(2);
    const rows = await ledger.evaluateAll((trs) =>
      trs.map((tr) => [...tr.querySelectorAll('td')].slice(1).map((td) => td.textContent!.trim())),
    );
    expect(rows).toEqual([
      ['تسديد', 'نقداً', '-45,00 DH'],
      ['شراء بالكريدي', '—', '+120,00 DH'],
    ]);
    expect(await ledger.nth(0).locator('td').nth(3).getAttribute('class')).toContain('tone-green');
    expect(await ledger.nth(1).locator('td').nth(3).getAttribute('class')).toContain('tone-red');
    await settledScreenshot(page, 'customer-dialog');
    await dialog.getByRole('button', { name: 'إغلاق' }).click();
  });

  it('the cash payment raises the expected cash of the open drawer', async () => {
    await expect.poll(() => expectedCash(page)).toBe('145,00 DH');
    expect(await page.locator('.figure-line', { hasText: '+ تسديد ديون نقداً' }).innerText()).toMatch(/45,00 DH$/);
    // The credit sale counts among the session's sales, not in its cash.
    expect(await page.locator('.figure-line', { hasText: 'كريدي' }).innerText()).toMatch(/120,00 DH$/);
    await settledScreenshot(page, 'cash-manager-open');
  });

  it('finds the customer by part of the stored phone and remembers the sort on this machine', async () => {
    await openScreen(page, 'الزبناء');
    const search = page.getByPlaceholder('بحث بالاسم أو الهاتف');
    await search.fill('3456');
    await customerRow().waitFor();
    await search.fill('غير موجود');
    await page.getByText('لا يوجد زبناء').waitFor();
    await search.fill('');

    const sort = page.getByRole('combobox', { name: 'الترتيب' });
    expect(await sort.inputValue()).toBe('recent');
    await sort.selectOption({ label: 'الأكثر ديناً' });
    await expect.poll(() => program.bridge('loadSortChoice', { screen: 'customers' })).toBe('balance');
  });

  it('edits the customer without touching the debt', async () => {
    await openScreen(page, 'الزبناء');
    await customerRow().getByRole('button', { name: `تعديل ${CUSTOMER}` }).click();
    const dialog = page.getByRole('dialog', { name: 'تعديل الزبون' });
    expect(await field(dialog, 'سقف الكريدي (0 = بدون سقف)').inputValue()).toBe('500');
    await field(dialog, 'سقف الكريدي (0 = بدون سقف)').fill('0');
    await dialog.getByRole('button', { name: 'حفظ' }).click();
    await expectToast(page, 'تم الحفظ');
    await expect.poll(async () => cells(customerRow())).toEqual([CUSTOMER, '0612345678', '75,00 DH', 'بدون', '']);
  });

  it('left no page errors', () => {
    expect(app.pageErrors).toEqual([]);
    expect(app.consoleErrors).toEqual([]);
  });
});
