// A cashier at a busy till: scans as key bursts (twice the same code, a count and a star before a
// code, a product with colours and sizes), pays 200 DH cash for 185,50, prints the receipt; the same
// sale again by touch alone; a return through a manager's PIN; the time from a scan to its cart line.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import { startApp, stopApp, type AppUnderTest } from './support/app';
import { RESULTS_DIR, screenshot } from './support/browser';
import {
  BREAD,
  CASHIER,
  cartLines,
  MANAGER,
  MILK,
  OIL,
  prepareShop,
  printedReceipt,
  SHIRT,
  scan,
  signInByKeyboard,
  type ShopProduct,
} from './support/counter';
import type { RunningProgram } from './support/program';
import { expectToast, openScreen } from './support/shop';

const SALE_LINES = [`${MILK.name} ×2`, `${BREAD.name} ×3`, `${OIL.name} ×1`, `${SHIRT.name} · أحمر · L ×1`];

// Products for the timing: each scan adds a line of its own.
const TIMED: ShopProduct[] = Array.from({ length: 20 }, (_, i) => ({
  name: `منتج سريع ${i + 1}`,
  barcode: `62000000${String(i + 1).padStart(5, '0')}`,
  price: 100 * (i + 1),
}));

/** Lets a dialog finish fading in before a screenshot. */
const settle = (page: Page) => page.waitForTimeout(250);

/** A manager's PIN on the approval dialog's pad. */
async function approveWithPin(page: Page, pin: string): Promise<void> {
  const pad = page.getByRole('dialog', { name: 'موافقة المسؤول' }).locator('.pin-keys');
  for (const digit of pin) await pad.getByRole('button', { name: digit, exact: true }).click();
  await pad.locator('.pin-key-ok').click();
}

let program: RunningProgram;
let app: AppUnderTest;
let page: Page;

const total = () => page.getByTestId('cart-total').innerText();
const completion = () => page.locator('.completion');

beforeAll(async () => {
  app = await startApp({
    prepare: async (started) => {
      await prepareShop(started, TIMED);
      await started.bridge('lock', {});
    },
  });
  ({ program, page } = app);
});

afterAll(() => stopApp(app));

describe('selling at the counter', () => {
  it('signs the cashier in and opens the cash session', async () => {
    await signInByKeyboard(page, CASHIER.pin);
    await expect.poll(() => page.locator('.user-text strong').innerText()).toBe(CASHIER.name);
    // The counter is the first screen and its search field has the focus.
    await expect.poll(() => page.evaluate(() => document.activeElement?.id)).toBe('pos-search');

    // An unknown code: a cashier may not create products, so only the notice.
    // The catalogue drawn, as when a cashier starts working.
    await page.locator('.pos-tile', { hasText: MILK.name }).waitFor();
    await page.waitForTimeout(300);
    await scan(page, '9999999999999');
    await expectToast(page, 'لا يوجد منتج بالرمز 9999999999999');
    expect(await page.locator('.pos-status').innerText()).toMatch(/منتج غير موجود/);

    // No open session: F9 sends the cashier to the cash register; the cart waits for the return.
    await scan(page, MILK.barcode);
    await page.keyboard.press('F9');
    await expectToast(page, 'افتح الصندوق قبل البيع');
    await page.locator('.rail .rail-btn.is-current', { hasText: 'الصندوق' }).waitFor();
    await openScreen(page, 'البيع');
    await expect.poll(() => cartLines(page)).toEqual([`${MILK.name} ×1`]);
    await page.getByRole('button', { name: 'إفراغ' }).click();
    await program.bridge('openSession', { openingCash: 50000 });
  });

  it('sells by keyboard and scanner only, and prints the receipt', async () => {
    await page.keyboard.press('F2');
    await expect.poll(() => page.evaluate(() => document.activeElement?.id)).toBe('pos-search');
    await scan(page, MILK.barcode);
    await scan(page, MILK.barcode);
    await scan(page, `3*${BREAD.barcode}`);
    await scan(page, OIL.barcode);
    await expect.poll(() => cartLines(page)).toEqual(SALE_LINES.slice(0, 3));
    // The scans never reached the search field.
    expect(await page.locator('#pos-search').inputValue()).toBe('');

    // A product with colours and sizes: the picker, chosen with Enter only.
    await scan(page, SHIRT.barcode);
    const picker = page.getByRole('dialog', { name: SHIRT.name });
    await picker.waitFor();
    await settle(page);
    await screenshot(page, 'pos-variant-picker');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await picker.waitFor({ state: 'detached' });
    await expect.poll(() => cartLines(page)).toEqual(SALE_LINES);
    await expect.poll(total).toBe('185,50 DH');
    await screenshot(page, 'pos-counter');

    await page.keyboard.press('F9');
    const panel = page.getByRole('dialog', { name: 'الدفع' });
    await panel.waitFor();
    expect(await panel.getByRole('textbox').first().inputValue()).toBe('185.50');
    expect(await panel.locator('.pay-suggestion').allInnerTexts()).toEqual(['190,00 DH', '200,00 DH']);
    await page.keyboard.type('200', { delay: 40 });
    await expect.poll(() => panel.getByTestId('pay-change').innerText()).toBe('14,50 DH');
    await settle(page);
    await screenshot(page, 'pos-payment');
    await page.keyboard.press('Enter');

    await completion().waitFor();
    expect(await completion().innerText()).toMatch(/تمت الفاتورة #1[\s\S]*185,50 DH[\s\S]*الباقي للزبون: 14,50 DH/);
    const receipt = await printedReceipt(page);
    for (const text of [MILK.name, `${BREAD.name}`, `${SHIRT.name} · أحمر · L`, '2 × 7,50', '3 × 12,00', '185,50 DH', 'الباقي للزبون', '14,50']) {
      expect(receipt).toContain(text);
    }
    expect(receipt).toMatch(/نقداً\s+185,50/);
    await expect.poll(() => page.evaluate(() => document.activeElement?.id)).toBe('pos-search');
  });

  it('shows the receipt as it prints', async () => {
    const [sale] = await program.bridge('searchSales', {});
    const html = await program.bridge('saleReceipt', { saleId: sale!.id });
    const receiptPage = await app.browser.newPage({ viewport: { width: 260, height: 640 } });
    await receiptPage.setContent(html);
    await receiptPage.screenshot({ path: `${RESULTS_DIR}/pos-receipt.png`, fullPage: true });
    await receiptPage.close();
  });

  it('sells the same cart by touch alone', async () => {
    const context: BrowserContext = await app.browser.newContext({ viewport: { width: 1366, height: 768 }, hasTouch: true, locale: 'ar-MA' });
    const touch = await context.newPage();
    await touch.goto(program.url);
    await touch.locator('.rail').waitFor();
    const tile = (name: string) => touch.locator('.pos-tile', { hasText: name });
    await tile(MILK.name).tap();
    await tile(MILK.name).tap();
    for (let i = 0; i < 3; i++) await tile(BREAD.name).tap();
    await tile(OIL.name).tap();
    await tile(SHIRT.name).tap();
    const picker = touch.getByRole('dialog', { name: SHIRT.name });
    await picker.getByRole('radio', { name: /أحمر/ }).tap();
    await picker.getByRole('radio', { name: /^L/ }).tap();
    await picker.getByRole('button', { name: 'إضافة للسلة' }).tap();
    await expect.poll(() => cartLines(touch)).toEqual(SALE_LINES);
    await expect.poll(() => touch.getByTestId('cart-total').innerText()).toBe('185,50 DH');

    await touch.locator('.pos-pay').tap();
    const panel = touch.getByRole('dialog', { name: 'الدفع' });
    await panel.getByRole('button', { name: /^200 DH \+$/ }).tap();
    await expect.poll(() => panel.getByTestId('pay-change').innerText()).toBe('14,50 DH');
    await panel.getByRole('button', { name: 'تأكيد وطباعة' }).tap();
    await touch.locator('.completion').waitFor();
    expect(await touch.locator('.completion').innerText()).toMatch(/تمت الفاتورة #2[\s\S]*الباقي للزبون: 14,50 DH/);
    expect(await printedReceipt(touch)).toContain('فاتورة رقم');
    await context.close();
  });

  it('takes back one unit through a manager\'s PIN, and the history shows a partial return', async () => {
    await openScreen(page, 'المبيعات');
    const row = page.locator('.sales-table tbody tr', { hasText: '#1' });
    await row.click();
    const sale = page.getByRole('dialog', { name: 'فاتورة #1' });
    await sale.getByText(MILK.name).waitFor();
    await settle(page);
    await screenshot(page, 'sale-dialog');
    await sale.getByRole('button', { name: 'إرجاع 🔒' }).click();
    const dialog = page.getByRole('dialog', { name: 'إرجاع من الفاتورة #1' });
    await dialog.getByRole('spinbutton', { name: `الكمية المرجعة الآن: ${MILK.name}` }).fill('1');
    await dialog.getByPlaceholder('عيب، تبديل…').fill('عيب');
    await settle(page);
    await screenshot(page, 'return-dialog');
    await dialog.getByRole('button', { name: 'تأكيد الإرجاع' }).click();

    const approval = page.getByRole('dialog', { name: 'موافقة المسؤول' });
    await approval.waitFor();
    expect(await approval.innerText()).toContain('إرجاع — إرجاع من الفاتورة #1');
    await approveWithPin(page, MANAGER.pin);
    await expectToast(page, 'تم تسجيل الإرجاع');
    await dialog.waitFor({ state: 'detached' });

    await expect.poll(() => sale.innerText()).toMatch(/مرجع: 1/);
    expect(await sale.innerText()).toMatch(/إرجاع #1 \(نقداً\)/);
    await sale.getByRole('button', { name: 'إغلاق' }).click();
    await expect.poll(() => row.innerText()).toMatch(/إرجاع جزئي/);
    expect(await row.innerText()).toMatch(/مرجع 7,50 DH/);
    await screenshot(page, 'sales-history');
  });

  it('asks a manager to approve a cashier\'s discount above the limit', async () => {
    await openScreen(page, 'البيع');
    await page.locator('#pos-search').waitFor();
    const salesBefore = (await program.bridge('searchSales', {})).length;
    await scan(page, BREAD.barcode);
    await expect.poll(() => cartLines(page)).toEqual([`${BREAD.name} ×1`]);
    await page.keyboard.press('F4');
    const discount = page.getByRole('dialog', { name: 'خصم على السلة' });
    await discount.getByRole('button', { name: '10%' }).click();
    await discount.getByRole('button', { name: 'تطبيق' }).click();
    await expect.poll(total).toBe('10,80 DH');

    await page.locator('.pos-pay').click();
    const panel = page.getByRole('dialog', { name: 'الدفع' });
    await panel.getByRole('button', { name: 'بطاقة' }).click();
    await panel.getByRole('button', { name: 'تأكيد بدون طباعة' }).click();
    const approval = page.getByRole('dialog', { name: 'موافقة المسؤول' });
    expect(await approval.locator('.approval-what').innerText()).toBe('خصم يتجاوز الحد — خصم 1,20 DH على 12,00 DH');
    // Cancelled: the panel stays open and nothing is posted.
    await approval.getByRole('button', { name: 'إلغاء' }).click();
    await panel.getByRole('button', { name: 'تأكيد بدون طباعة' }).waitFor();
    expect(await program.bridge('searchSales', {})).toHaveLength(salesBefore);

    await panel.getByRole('button', { name: 'تأكيد بدون طباعة' }).click();
    await approval.waitFor();
    await approveWithPin(page, MANAGER.pin);
    await completion().waitFor();
    expect(await completion().innerText()).toMatch(new RegExp(`تمت الفاتورة #${salesBefore + 1}[\\s\\S]*10,80 DH`));
    expect(await completion().innerText()).not.toMatch(/الباقي للزبون/);
  });

  it('takes a count typed before a scan, and holds and restores a cart', async () => {
    await page.keyboard.press('F2');
    await page.keyboard.type('2*', { delay: 90 });
    await page.waitForTimeout(200);
    await scan(page, OIL.barcode);
    await expect.poll(() => cartLines(page)).toEqual([`${OIL.name} ×2`]);
    expect(await page.locator('#pos-search').inputValue()).toBe('');

    await page.keyboard.press('F8');
    await expectToast(page, 'تم تعليق السلة');
    await expect.poll(() => page.locator('.cart-line').count()).toBe(0);
    await page.getByRole('button', { name: '⏸ 1' }).click();
    const held = page.getByRole('dialog', { name: 'السلال المعلقة' });
    expect(await held.locator('.plain-row').innerText()).toMatch(/سلة 1[\s\S]*2 قطعة/);
    await held.getByRole('button', { name: 'استرجاع' }).click();
    await held.waitFor({ state: 'detached' });
    await expect.poll(() => cartLines(page)).toEqual([`${OIL.name} ×2`]);
    expect(await program.bridge('getSetting', { key: 'held_carts' })).toBe('[]');
    await page.getByRole('button', { name: 'إفراغ' }).click();
  });

  it('measures the time from a scan to its cart line', async () => {
    await page.evaluate(() => {
      const w = window as unknown as { __scanTimes: number[]; __enterAt: number };
      w.__scanTimes = [];
      window.addEventListener('keydown', (e) => e.key === 'Enter' && (w.__enterAt = performance.now()), true);
      new MutationObserver((records) => {
        const added = records.flatMap((r) => [...r.addedNodes]) as Element[];
        if (added.some((n) => n.matches?.('.cart-line') || n.querySelector?.('.cart-line'))) {
          w.__scanTimes.push(performance.now() - w.__enterAt);
        }
      }).observe(document.querySelector('.ticket-body')!, { childList: true, subtree: true });
    });
    for (const product of TIMED) {
      await scan(page, product.barcode);
      await page.waitForTimeout(60);
    }
    await expect.poll(() => page.evaluate(() => (window as unknown as { __scanTimes: number[] }).__scanTimes.length)).toBe(TIMED.length);
    const times = (await page.evaluate(() => (window as unknown as { __scanTimes: number[] }).__scanTimes)).sort((a, b) => a - b);
    const at = (q: number) => times[Math.min(times.length - 1, Math.ceil(q * times.length) - 1)]!;
    console.log(`scan to cart line over ${times.length} scans: median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms`);
    await page.getByRole('button', { name: 'إفراغ' }).click();
  });

  it('edits a line and chooses a new customer', async () => {
    await scan(page, MILK.barcode);
    await page.locator('.cart-line-name', { hasText: MILK.name }).click();
    const editor = page.getByRole('dialog', { name: MILK.name });
    for (let i = 0; i < 3; i++) await editor.getByRole('button', { name: 'زائد' }).click();
    await editor.getByPlaceholder('0').fill('1,50');
    await settle(page);
    await screenshot(page, 'pos-line-editor');
    await editor.getByRole('button', { name: 'حفظ' }).click();
    await expect.poll(() => cartLines(page)).toEqual([`${MILK.name} ×4`]);
    expect(await page.locator('.cart-line-sub').innerText()).toMatch(/4 × 7,50 · خصم 1,50/);
    await expect.poll(() => page.locator('.cart-line-amount').innerText()).toBe('28,50 DH');

    await page.getByRole('button', { name: 'زبون' }).click();
    const customers = page.getByRole('dialog', { name: 'اختيار الزبون' });
    await customers.locator('label.field', { hasText: 'زبون جديد: الاسم' }).locator('input').fill('عادل');
    await customers.locator('label.field', { hasText: 'الهاتف' }).locator('input').fill('0612345678');
    await settle(page);
    await screenshot(page, 'pos-customer-dialog');
    await customers.getByRole('button', { name: 'إضافة واختيار' }).click();
    await customers.waitFor({ state: 'detached' });
    expect(await page.locator('.ticket-customer').innerText()).toBe('عادل');
    await page.getByRole('button', { name: 'إفراغ' }).click();
    expect(await page.locator('.ticket-customer').innerText()).toBe('زبون');
  });

  it('lets a manager create a product from an unknown barcode and sell it at once', async () => {
    await page.getByRole('button', { name: 'قفل' }).click();
    await signInByKeyboard(page, MANAGER.pin);
    await page.locator('.pos-tile', { hasText: MILK.name }).waitFor();
    await page.waitForTimeout(300);
    await scan(page, '6119999999990');
    const create = page.getByRole('dialog', { name: 'باركود جديد: إضافة منتج وبيعه' });
    await create.locator('label.field', { hasText: 'اسم المنتج' }).locator('input').fill('شاي أخضر');
    await create.locator('label.field', { hasText: 'ثمن البيع' }).locator('input').fill('14,50');
    await create.locator('label.field', { hasText: 'ثمن الشراء' }).locator('input').fill('9');
    await settle(page);
    await screenshot(page, 'pos-quick-create');
    await create.getByRole('button', { name: 'حفظ وإضافة للسلة' }).click();
    await expectToast(page, 'تم إنشاء المنتج');
    await expect.poll(() => cartLines(page)).toEqual(['شاي أخضر ×1']);
    await expect.poll(total).toBe('14,50 DH');
    await page.getByRole('button', { name: 'إفراغ' }).click();
  });

  it('left nothing broken on the page', () => {
    expect(app.pageErrors).toEqual([]);
    expect(app.consoleErrors).toEqual([]);
  });
});
