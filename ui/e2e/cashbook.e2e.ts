// The cash book through the real program: a sale paid partly in cash and a cash expense appear in
// the book tab with the drawer's running balance, the book downloads as the accountant's CSV, and
// closing the drawer prints the Z report.

import { readFileSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, openApp, screenshot, type AppPage } from './support/browser';
import { MANAGER, MILK, prepareShop, signInByKeyboard } from './support/counter';
import { startProgram, type RunningProgram } from './support/program';
import { expectToast, openScreen } from './support/shop';

let program: RunningProgram;
let browser: Browser;
let app: AppPage;
let page: Page;

const bookRows = () => page.locator('.cash-book-table tbody tr');

/** The cells of the book's rows as the screen shows them: kind, label, in, out, balance. */
async function rowTexts(): Promise<string[][]> {
  return bookRows().evaluateAll((rows) =>
    rows.map((r) => [1, 2, 5, 6, 7].map((i) => (r.children[i] as HTMLElement).innerText.trim())),
  );
}

beforeAll(async () => {
  program = await startProgram();
  await prepareShop(program);
  // Float 100,00; two milks (15,00) paid 10,00 in cash and 5,00 by card; a 20,00 cash expense.
  await program.bridge('openSession', { openingCash: 10000 });
  await program.bridge('postSale', {
    lines: [{ productId: MILK.id!, qty: 2 }],
    payments: [
      { method: 'cash', amount: 1000 },
      { method: 'card', amount: 500 },
    ],
  });
  await program.bridge('recordExpense', { category: 'نقل', amount: 2000, method: 'cash', note: 'توصيل; "سريع"' });
  await program.bridge('lock', {});
  browser = await launchBrowser();
  app = await openApp(browser, program, { acceptDownloads: true });
  page = app.page;
});

afterAll(async () => {
  await browser?.close();
  if (program) expect(await program.stop()).toBe(0);
});

describe('cash book', () => {
  it('lists the sale by its cash part and the expense, newest on top, with the running balance', async () => {
    await signInByKeyboard(page, MANAGER.pin);
    await openScreen(page, 'الصندوق');
    await page.getByRole('tab', { name: '📒 دفتر الصندوق' }).click();
    expect(await page.getByRole('tab', { name: 'الشهر' }).getAttribute('aria-selected')).toBe('true');
    await expect.poll(() => bookRows().count()).toBe(3);
    expect(await rowTexts()).toEqual([
      ['مصروف', 'توصيل; "سريع"', '', '20,00 DH', '90,00 DH'],
      ['بيع', 'فاتورة بيع #1 #1', '10,00 DH', '', '110,00 DH'],
      ['افتتاح الصندوق', 'افتتاح الصندوق رقم 1 #1', '100,00 DH', '', '100,00 DH'],
    ]);
    const totals = await page.locator('.cash-book-totals .stat-value').allInnerTexts();
    expect(totals).toEqual(['10,00 DH', '20,00 DH', '-10,00 DH', '3']);
    await screenshot(page, 'cashbook-tab');
    await page.screenshot({ path: '/tmp/cashbook-tab.png' });

    // Oldest on top keeps the core's order.
    await page.getByRole('combobox', { name: 'الترتيب' }).selectOption('old');
    await expect.poll(async () => (await rowTexts())[0]![0]).toBe('افتتاح الصندوق');
  });

  it('downloads the book as the accountant CSV', async () => {
    const download = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Excel (CSV)' }).click();
    const file = await download;
    expect(file.suggestedFilename()).toMatch(/^livre-de-caisse-\d{4}-\d{2}-\d{2}-\d{4}-\d{2}-\d{2}\.csv$/);
    const csv = readFileSync((await file.path())!, 'utf8');
    expect(csv.startsWith('\uFEFFDate;Heure;Caisse;Type')).toBe(true);
    const lines = csv.slice(1).split('\r\n');
    expect(lines).toHaveLength(5);
    expect(lines[3]).toContain(';مصروف;;"توصيل; ""سريع""";نقل;Caisse;');
    expect(lines[3]).toMatch(/;;20,00;90,00;$/);
    expect(lines[4]).toBe(';;;;;Total;;;;10,00;20,00;-10,00;');
  });

  it('prints the book as an A4 page', async () => {
    await page.getByRole('button', { name: 'طباعة الدفتر' }).click();
    const printed = await page.waitForFunction(
      () => {
        const frame = document.querySelector('iframe[aria-hidden="true"]') as HTMLIFrameElement | null;
        const text = frame?.contentDocument?.body?.innerText ?? '';
        return text.includes('توقيع المحاسب') ? text : null;
      },
      null,
      { timeout: 10000, polling: 20 },
    );
    const text = (await printed.jsonValue()) as string;
    expect(text).toContain('دفتر الصندوق');
    expect(text).toContain('المجموع (3 حركة)');
    // The page as it prints, kept for a look.
    const html = await program.bridge('cashBookHtml', {
      from: '2000-01-01T00:00:00.000Z',
      to: '2100-01-01T00:00:00.000Z',
    });
    const sheet = await page.context().newPage();
    await sheet.setViewportSize({ width: 1123, height: 794 });
    await sheet.setContent(html);
    await sheet.pdf({ path: '/tmp/cashbook-print.pdf', landscape: true, format: 'A4', printBackground: true });
    await sheet.screenshot({ path: '/tmp/cashbook-print.png' });
    await sheet.close();
  });

  it('prints the Z report when the drawer is closed', async () => {
    await page.getByRole('tab', { name: 'الصندوق الحالي' }).click();
    await page.getByRole('button', { name: 'إغلاق الصندوق (Z)' }).click();
    const dialog = page.getByRole('dialog', { name: 'إغلاق الصندوق' });
    await dialog.locator('input').first().fill('90');
    await dialog.getByRole('button', { name: 'إغلاق وطباعة Z' }).click();
    await expectToast(page, 'تم إغلاق الصندوق');
    const printed = await page.waitForFunction(
      () => {
        const frame = document.querySelector('iframe[aria-hidden="true"]') as HTMLIFrameElement | null;
        const text = frame?.contentDocument?.body?.innerText ?? '';
        return text.includes('تقرير الصندوق Z') ? text : null;
      },
      null,
      { timeout: 10000, polling: 20 },
    );
    const text = (await printed.jsonValue()) as string;
    expect(text).toContain(MANAGER.name);
    expect(text).toMatch(/المتوقع\s+90,00/);
    const sessions = await program.bridge('listSessions', {});
    const zHtml = await program.bridge('zReportHtml', { sessionId: sessions[0]!.id });
    const roll = await page.context().newPage();
    await roll.setViewportSize({ width: 260, height: 900 });
    await roll.setContent(zHtml);
    await roll.screenshot({ path: '/tmp/z-report.png', fullPage: true });
    await roll.close();
  });

  it('left no page errors', () => {
    expect(app.pageErrors).toEqual([]);
    expect(app.consoleErrors).toEqual([]);
  });
});
