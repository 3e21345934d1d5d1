// A shopkeeper trying the program on the smallest supported window (1024 × 640): the payment
// panel's change stays in sight, the unknown-barcode dialog takes the typing, a sale price left
// empty or mistyped is refused in both product dialogs, the return dialog shows the refund before
// it is confirmed, and the rail says which screens are still to come.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { startApp, stopApp, type AppUnderTest } from './support/app';
import { screenshot } from './support/browser';
import { BREAD, cartLines, MILK, OIL, prepareShop, scan, signInByKeyboard } from './support/counter';
import type { RunningProgram } from './support/program';
import { DEFAULT_OWNER, expectToast, openScreen } from './support/shop';

const PRICE_UNREADABLE = 'اكتب ثمن البيع بالأرقام، و0 إن كان المنتج بلا ثمن.';
const SIZES = [
  { width: 1024, height: 640 },
  { width: 1280, height: 720 },
  { width: 1366, height: 768 },
];

let program: RunningProgram;
let app: AppUnderTest;
let page: Page;

function field(scope: Locator, label: string): Locator {
  return scope.locator('label.field').filter({ has: scope.page().getByText(label, { exact: true }) }).locator('input');
}

/** The element is inside the window and nothing is drawn over its middle. */
function inSight(page: Page, selector: string): Promise<boolean> {
  return page.evaluate((sel) => {
    const el = document.querySelector(sel);
    if (!el) return false;
    const r = el.getBoundingClientRect();
    if (r.top < 0 || r.left < 0 || r.bottom > innerHeight || r.right > innerWidth) return false;
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return !!hit && el.contains(hit);
  }, selector);
}

const focusedLabel = () =>
  page.evaluate(() => {
    const active = document.activeElement;
    return `${active?.closest('[role="dialog"]')?.getAttribute('aria-label') ?? ''} / ${active?.closest('label')?.querySelector('span')?.textContent ?? active?.id ?? ''}`;
  });

const productNamed = (name: string) => program.bridge('listProducts', { search: name });

beforeAll(async () => {
  app = await startApp({
    prepare: async (started) => {
      await prepareShop(started);
      await started.bridge('openSession', { openingCash: 50000 });
      await started.bridge('lock', {});
    },
  });
  ({ program, page } = app);
  await page.setViewportSize(SIZES[0]!);
});

afterAll(() => stopApp(app));

describe('a shopkeeper on a small till', () => {
  it('signs the owner in; every screen of the rail opens', async () => {
    await signInByKeyboard(page, DEFAULT_OWNER.pin);
    const labels = await page.locator('.rail .rail-btn > span').allInnerTexts();
    expect(labels).toContain('واتساب');
    for (const label of labels) {
      const button = page.locator('.rail .rail-btn', { hasText: label });
      await button.click();
      await expect.poll(() => button.getAttribute('aria-current')).toBe('page');
      await expect.poll(async () => (await page.locator('.content').innerText()).trim().length).toBeGreaterThan(0);
      expect(await page.locator('.content .page-denied').count()).toBe(0);
    }
    await openScreen(page, 'البيع');
    await page.locator('.pos-tile', { hasText: MILK.name }).waitFor();
  });

  it('keeps what is missing and the change in sight in the payment panel at every size', async () => {
    await scan(page, `2*${MILK.barcode}`);
    await scan(page, `3*${BREAD.barcode}`);
    await scan(page, OIL.barcode);
    await expect.poll(() => cartLines(page)).toEqual([`${MILK.name} ×2`, `${BREAD.name} ×3`, `${OIL.name} ×1`]);

    // The discount dialog takes the typing from the search field.
    await page.keyboard.press('F4');
    const discount = page.getByRole('dialog', { name: 'خصم على السلة' });
    await expect.poll(focusedLabel).toBe('خصم على السلة / قيمة الخصم');
    await page.keyboard.type('10');
    await discount.getByRole('button', { name: 'تطبيق' }).click();
    await expect.poll(() => page.getByTestId('cart-total').innerText()).toBe('86,85 DH');

    await page.keyboard.press('F9');
    const panel = page.getByRole('dialog', { name: 'الدفع' });
    await panel.waitFor();
    await panel.getByRole('button', { name: 'بطاقة' }).click();
    await panel.getByRole('button', { name: 'نقداً' }).click();
    await panel.locator('.pay-field', { hasText: 'نقداً' }).locator('input').fill('50');
    await expect.poll(() => panel.locator('.pay-remaining strong').innerText()).toBe('36,85 DH');
    for (const size of SIZES) {
      await page.setViewportSize(size);
      expect(await inSight(page, '.pay-remaining'), `remaining at ${size.width}×${size.height}`).toBe(true);
      expect(await inSight(page, '[data-testid="pay-change"]'), `change at ${size.width}×${size.height}`).toBe(true);
    }
    // Added to the 50 typed by hand: 250 DH for 86,85 DH.
    await panel.getByRole('button', { name: /^200 DH \+$/ }).click();
    await expect.poll(() => panel.getByTestId('pay-change').innerText()).toBe('163,15 DH');
    for (const size of SIZES) {
      await page.setViewportSize(size);
      expect(await inSight(page, '[data-testid="pay-change"]'), `change at ${size.width}×${size.height}`).toBe(true);
      expect(await inSight(page, '.pay-confirm'), `confirm at ${size.width}×${size.height}`).toBe(true);
      expect(await inSight(page, '.keypad-00'), `keypad at ${size.width}×${size.height}`).toBe(true);
    }
    await page.setViewportSize(SIZES[0]!);
    await page.waitForTimeout(250);
    await screenshot(page, 'pay-panel-1024x640');
    await panel.getByRole('button', { name: 'تأكيد بدون طباعة' }).click();
    await page.locator('.completion').waitFor();
    expect(await page.locator('.completion').innerText()).toMatch(/الباقي للزبون: 163,15 DH/);
  });

  it('puts the cursor in the name field of the unknown-barcode dialog, and refuses a mistyped price', async () => {
    await page.locator('#pos-search').focus();
    await scan(page, '6119999999990');
    const create = page.getByRole('dialog', { name: 'باركود جديد: إضافة منتج وبيعه' });
    await create.waitFor();
    await expect.poll(focusedLabel).toBe('باركود جديد: إضافة منتج وبيعه / اسم المنتج');
    await page.keyboard.type('شاي أخضر', { delay: 60 });
    expect(await field(create, 'اسم المنتج').inputValue()).toBe('شاي أخضر');
    expect(await page.locator('#pos-search').inputValue()).toBe('');

    const save = create.getByRole('button', { name: 'حفظ وإضافة للسلة' });
    expect(await save.isDisabled()).toBe(true);
    await field(create, 'ثمن البيع').fill('abc');
    await save.click();
    await expectToast(page, PRICE_UNREADABLE);
    await expect.poll(focusedLabel).toBe('باركود جديد: إضافة منتج وبيعه / ثمن البيع');
    expect(await productNamed('شاي أخضر')).toEqual([]);
    await screenshot(page, 'quick-create-refused-price');

    await field(create, 'ثمن البيع').fill('14,50');
    await save.click();
    await expectToast(page, 'تم إنشاء المنتج');
    await expect.poll(() => cartLines(page)).toEqual(['شاي أخضر ×1']);
    await page.getByRole('button', { name: 'إفراغ' }).click();
  });

  it('refuses a sale price left empty or mistyped in the product dialog; 0 typed as 0 is kept', async () => {
    await openScreen(page, 'المنتجات');
    await page.getByRole('button', { name: 'منتج جديد' }).click();
    const dialog = page.getByRole('dialog', { name: 'منتج جديد' });
    await field(dialog, 'الاسم').fill('كيس مجاني');
    for (const typed of ['', 'abc']) {
      await field(dialog, 'ثمن البيع (DH)').fill(typed);
      await dialog.getByRole('button', { name: 'حفظ' }).click();
      await expectToast(page, PRICE_UNREADABLE);
      expect(await field(dialog, 'ثمن البيع (DH)').getAttribute('aria-invalid')).toBe('true');
    }
    expect(await productNamed('كيس مجاني')).toEqual([]);

    await field(dialog, 'ثمن البيع (DH)').fill('0');
    await dialog.getByRole('button', { name: 'حفظ' }).click();
    await expectToast(page, 'تم حفظ المنتج');
    expect(await productNamed('كيس مجاني')).toMatchObject([{ name: 'كيس مجاني', price: 0 }]);
    await page.getByRole('dialog', { name: 'تعديل المنتج' }).getByRole('button', { name: 'إغلاق' }).click();
  });

  it('shows the refund the core computes before the return is confirmed', async () => {
    await openScreen(page, 'المبيعات');
    await page.locator('.sales-table tbody tr', { hasText: '#1' }).click();
    const sale = page.getByRole('dialog', { name: 'فاتورة #1' });
    await sale.getByRole('button', { name: 'إرجاع', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'إرجاع من الفاتورة #1' });
    const amount = dialog.getByTestId('return-amount');
    await expect.poll(() => amount.innerText()).toBe('0,00 DH');

    const milk = dialog.getByRole('spinbutton', { name: `الكمية المرجعة الآن: ${MILK.name}` });
    await milk.fill('5');
    await expect.poll(() => dialog.locator('.return-amount').innerText()).toMatch(/الكمية المرجعة أكبر من المباعة\./);
    await milk.fill('1');
    // 7,50 DH less its share of the 10 % cart discount, as the core spreads it.
    await expect.poll(() => amount.innerText()).toBe('6,75 DH');
    await dialog.getByRole('spinbutton', { name: `الكمية المرجعة الآن: ${BREAD.name}` }).fill('2');
    await expect.poll(() => amount.innerText()).toBe('28,35 DH');
    await page.waitForTimeout(250);
    await screenshot(page, 'return-dialog-amount');

    await dialog.getByRole('button', { name: 'تأكيد الإرجاع' }).click();
    await expectToast(page, 'تم تسجيل الإرجاع');
    const sales = await program.bridge('searchSales', {});
    expect(sales.find((s) => s.number === 1)?.refunded_total).toBe(2835);
  });

  it('left nothing broken on the page', () => {
    expect(app.pageErrors).toEqual([]);
    expect(app.consoleErrors).toEqual([]);
  });
});
