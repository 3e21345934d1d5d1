// The reports through the real program: after two counter sales (one paid by cash and card) the
// owner opens the reports and finds them in the cards, the methods and today's bar of the chart.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, openApp, type AppPage } from './support/browser';
import { MILK, OIL, prepareShop } from './support/counter';
import { startProgram, type RunningProgram } from './support/program';
import { openScreen } from './support/shop';

let program: RunningProgram;
let browser: Browser;
let app: AppPage;
let page: Page;

const card = (title: string) => page.locator('.report-card', { hasText: title });
const squeeze = (text: string) => text.replace(/\s+/g, ' ').trim();

beforeAll(async () => {
  program = await startProgram();
  await prepareShop(program);
  await program.bridge('openSession', { openingCash: 0 });
  // 2 × 7,50 in cash; 45,50 paid 20,00 cash and 25,50 card. Costs are 70 % of the prices.
  await program.bridge('postSale', { lines: [{ productId: MILK.id!, qty: 2 }], payments: [{ method: 'cash', amount: 1500 }] });
  await program.bridge('postSale', {
    lines: [{ productId: OIL.id!, qty: 1 }],
    payments: [
      { method: 'cash', amount: 2000 },
      { method: 'card', amount: 2550 },
    ],
  });
  browser = await launchBrowser();
  app = await openApp(browser, program);
  page = app.page;
  await page.locator('.rail').waitFor();
});

afterAll(async () => {
  await browser?.close();
  if (program) expect(await program.stop()).toBe(0);
});

describe('reports', () => {
  it('shows the two sales in the cards, the methods and the chart', async () => {
    await openScreen(page, 'التقارير');
    await expect.poll(async () => squeeze(await card('رقم المعاملات الصافي').innerText())).toBe(
      'رقم المعاملات الصافي 60,50 DH 2 فاتورة · متوسط 30,25 DH',
    );
    // 60,50 − (2 × 5,25 + 31,85) = 18,15, a margin of 30 %.
    expect(squeeze(await card('الربح الإجمالي').innerText())).toBe('الربح الإجمالي 18,15 DH الهامش 30.0% · التكلفة 42,35 DH');
    expect(squeeze(await card('الربح الصافي').innerText())).toContain('18,15 DH');

    const methods = await page.locator('.method-row').allInnerTexts();
    expect(methods.map(squeeze).slice(0, 2)).toEqual(['نقداً 35,00 DH', 'بطاقة 25,50 DH']);

    const bars = page.locator('.chart-bar');
    await expect.poll(() => bars.count()).toBe(14);
    const today = bars.last();
    expect(await today.getAttribute('aria-label')).toMatch(/: 60,50 DH \(2\)$/);
    await today.focus();
    await expect.poll(async () => page.locator('.chart-hint').innerText()).toMatch(/60,50 DH \(2\)/);

    await page.screenshot({ path: '/tmp/reports-screen.png' });
    await page.locator('.report-grid').scrollIntoViewIfNeeded();
    await page.getByText('لا توجد منتجات ناقصة ✓').scrollIntoViewIfNeeded();
    await page.screenshot({ path: '/tmp/reports-screen-lower.png' });
  });
});
