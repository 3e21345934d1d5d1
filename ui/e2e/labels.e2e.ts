// Barcode labels through the real program: two products chosen on the products screen, one of
// them without a barcode, which gets one; the dialog counts from the stock, previews the first
// A4 sheet with drawn barcodes and prints every page.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startApp, stopApp, type AppUnderTest } from './support/app';
import { MILK, prepareShop } from './support/counter';
import { openScreen } from './support/shop';

const SUGAR = 'سكر قالب';

let app: AppUnderTest;
let page: Page;

beforeAll(async () => {
  app = await startApp({
    prepare: async (program) => {
      await prepareShop(program);
      await program.bridge('saveProduct', { name: SUGAR, price: 1250, openingQty: 3 });
    },
  });
  page = app.page;
  await page.locator('.rail').waitFor();
});

afterAll(() => stopApp(app));

const row = (name: string) => page.locator('.products-table tbody tr').filter({ has: page.getByText(name, { exact: true }) });

describe('barcode labels', () => {
  it('prints labels of two chosen products, giving the one without a barcode a generated code', async () => {
    await openScreen(page, 'المنتجات');
    await page.getByRole('button', { name: 'الملصقات' }).click();
    await row(MILK.name).click();
    await row(SUGAR).getByRole('checkbox').check();
    await page.getByText('2 مختار').waitFor();
    await page.getByRole('button', { name: 'طباعة الملصقات' }).click();

    const dialog = page.getByRole('dialog', { name: 'طباعة الملصقات' });
    const lines = dialog.locator('.labels-table tbody tr');
    await expect.poll(() => lines.count()).toBe(2);
    expect(await dialog.getByRole('spinbutton', { name: `عدد ملصقات ${MILK.name}` }).inputValue()).toBe('40');
    expect(await dialog.getByRole('spinbutton', { name: `عدد ملصقات ${SUGAR}` }).inputValue()).toBe('3');
    const sugarCode = (await lines.filter({ hasText: SUGAR }).locator('.code').innerText()).trim();
    expect(sugarCode).toMatch(/^2\d{12}$/);
    expect(await lines.filter({ hasText: MILK.name }).innerText()).toContain('7,50 DH');
    await dialog.getByText('43 ملصق · 2 صفحة').waitFor();

    // The preview is the first A4 sheet: 24 labels, each with its name, price and bars.
    const preview = page.frameLocator('iframe.labels-preview-frame');
    await expect.poll(() => preview.locator('.label').count()).toBe(24);
    const first = preview.locator('.label').first();
    expect(await first.locator('.name').innerText()).toBe(MILK.name);
    expect(await first.locator('.price').innerText()).toBe('7,50 DH');
    expect(await first.locator('svg rect').count()).toBeGreaterThan(20);
    await page.screenshot({ path: '/tmp/labels-dialog-a4.png' });

    // Fewer milk labels and the 40-label sheet: everything fits one page.
    await dialog.getByRole('spinbutton', { name: `عدد ملصقات ${MILK.name}` }).fill('30');
    await dialog.getByRole('combobox', { name: 'نوع الورق' }).selectOption('a4-40');
    await dialog.getByText('33 ملصق · 1 صفحة').waitFor();
    await expect.poll(() => preview.locator('.label').count()).toBe(33);
    expect(await preview.locator('.label').last().locator('.name').innerText()).toBe(SUGAR);

    await dialog.getByRole('combobox', { name: 'نوع الورق' }).selectOption('roll-50x30');
    await dialog.getByText('33 ملصق · 33 صفحة').waitFor();
    await expect.poll(() => preview.locator('.label').count()).toBe(1);
    await page.screenshot({ path: '/tmp/labels-dialog-roll.png' });

    await dialog.getByRole('button', { name: 'طباعة', exact: true }).click();
    const printed = await page.waitForFunction(
      () => {
        const frame = document.querySelector('iframe[aria-hidden="true"]') as HTMLIFrameElement | null;
        const sheets = frame?.contentDocument?.querySelectorAll('.sheet').length ?? 0;
        return sheets > 0 ? sheets : null;
      },
      null,
      { timeout: 10000, polling: 20 },
    );
    expect(await printed.jsonValue()).toBe(33);

    // The generated code was stored: the table now shows it.
    await dialog.getByRole('button', { name: 'إغلاق' }).first().click();
    await row(SUGAR).getByText(sugarCode).waitFor();
  });
});
