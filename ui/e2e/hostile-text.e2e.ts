// Markup typed into every text a shop keeps: names, notes, reasons, references and the shop's own
// settings. Each must show on the screens and on the printed pages exactly as typed, and none of it
// may run: an image whose load fails would call alert(), which no page may ever show.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { startApp, stopApp, type AppUnderTest } from './support/app';
import { MILK, prepareShop, signInByKeyboard } from './support/counter';
import type { RunningProgram } from './support/program';
import { DEFAULT_OWNER, openScreen } from './support/shop';

const MARKUP = `<b>"'&<img src=x onerror=alert(1)>`;
const typed = (label: string) => `${label} ${MARKUP}`;

const TEXT = {
  storeName: typed('دكان'),
  address: typed('زنقة'),
  footer: typed('شكراً'),
  docTerms: typed('Paiement'),
  category: typed('صنف'),
  product: typed('منتج'),
  customer: typed('زبون'),
  customerNote: typed('ملاحظة'),
  supplier: typed('مورد'),
  user: typed('مستخدم'),
  expenseNote: typed('مصروف'),
  cashReason: typed('سبب'),
  saleNote: typed('بيع'),
  documentCustomer: typed('Client'),
  documentLine: typed('Article'),
  documentNotes: typed('Notes'),
};

let app: AppUnderTest;
let program: RunningProgram;
let page: Page;
let browser: Browser;
const alerts: string[] = [];
let saleId = '';
let documentId = '';

async function prepare(started: RunningProgram): Promise<void> {
  await prepareShop(started);
  await started.bridge('saveSettings', {
    values: {
      store_name: TEXT.storeName,
      store_address: TEXT.address,
      receipt_footer: TEXT.footer,
      doc_terms: TEXT.docTerms,
    },
  });
  const category = await started.bridge('saveCategory', { name: TEXT.category, color: '#2e7d32' });
  const productId = await started.bridge('saveProduct', {
    name: TEXT.product,
    barcode: '6111000009999',
    price: 1000,
    categoryId: category,
    openingQty: 5,
  });
  const customerId = await started.bridge('saveCustomer', { name: TEXT.customer, phone: '0600000001', note: TEXT.customerNote });
  await started.bridge('saveSupplier', { name: TEXT.supplier, phone: '0600000002' });
  await started.bridge('addUser', { name: TEXT.user, role: 'cashier', pin: '2468' });
  await started.bridge('openSession', { openingCash: 10000 });
  await started.bridge('recordExpense', { category: 'نقل', amount: 500, method: 'cash', note: TEXT.expenseNote });
  await started.bridge('recordCashMove', { kind: 'in', amount: 700, reason: TEXT.cashReason });
  const sale = await started.bridge('postSale', {
    lines: [
      { productId, qty: 1 },
      { productId: MILK.id!, qty: 1 },
    ],
    payments: [{ method: 'cash', amount: 2000 }],
    customerId,
    note: TEXT.saleNote,
  });
  saleId = sale.id;
  const document = await started.bridge('createDocument', {
    input: {
      type: 'invoice',
      customerName: TEXT.documentCustomer,
      notes: TEXT.documentNotes,
      lines: [{ name: TEXT.documentLine, qty: '1', unitPrice: 5000, taxRate: 2000 }],
    },
  });
  documentId = document.id;
  await started.bridge('lock', {});
}

/** The page breaks none of the rules: nothing ran, no image of the markup exists. */
async function expectInert(target: Page): Promise<void> {
  expect(alerts).toEqual([]);
  expect(await target.locator('img[src="x"]').count()).toBe(0);
}

/** A printed page, opened on its own: every text shows as typed and nothing of it runs. */
async function showsAsTyped(html: string, texts: readonly string[]): Promise<void> {
  const sheet = await browser.newPage();
  sheet.on('dialog', (dialog) => {
    alerts.push(dialog.message());
    void dialog.dismiss();
  });
  try {
    await sheet.setContent(html, { waitUntil: 'load' });
    const shown = await sheet.locator('body').innerText();
    for (const text of texts) expect(shown).toContain(text);
    await expectInert(sheet);
  } finally {
    await sheet.close();
  }
}

beforeAll(async () => {
  app = await startApp({ prepare });
  ({ program, page, browser } = app);
  page.on('dialog', (dialog) => {
    alerts.push(dialog.message());
    void dialog.dismiss();
  });
  await signInByKeyboard(page, DEFAULT_OWNER.pin);
});

afterAll(() => stopApp(app));

describe('markup typed into the shop', () => {
  it.each([
    ['البيع', [TEXT.storeName, TEXT.product, TEXT.category]],
    ['المنتجات', [TEXT.product]],
    ['الزبناء', [TEXT.customer]],
    ['الموردون', [TEXT.supplier]],
    ['الصندوق', [TEXT.expenseNote, TEXT.cashReason]],
    ['المبيعات', [TEXT.customer]],
    ['الوثائق', [TEXT.documentCustomer]],
  ] as const)('shows as typed on the screen %s', async (screen, texts) => {
    await openScreen(page, screen);
    if (screen === 'الصندوق') await page.getByRole('tab', { name: '📒 دفتر الصندوق' }).click();
    for (const text of texts) {
      await expect.poll(() => page.locator('body').innerText(), { timeout: 5000 }).toContain(text);
    }
    await expectInert(page);
  });

  it('shows the user as typed in the settings', async () => {
    await openScreen(page, 'الإعدادات');
    await page.getByRole('tab', { name: 'المستخدمون' }).click();
    await expect.poll(() => page.locator('body').innerText()).toContain(TEXT.user);
    await expectInert(page);
  });

  it.each([
    ['the receipt', () => program.bridge('saleReceipt', { saleId }), [TEXT.storeName, TEXT.product, TEXT.footer]],
    [
      'the invoice',
      () => program.bridge('renderDocumentHtml', { documentId }),
      [TEXT.documentCustomer, TEXT.documentLine, TEXT.documentNotes, TEXT.address, TEXT.docTerms],
    ],
    [
      'the cash book',
      () => program.bridge('cashBookHtml', { from: '2000-01-01T00:00:00.000Z', to: '2100-01-01T00:00:00.000Z' }),
      [TEXT.expenseNote, TEXT.cashReason],
    ],
  ] as const)('prints %s with the texts as typed', async (_name, render, texts) => {
    await showsAsTyped(await render(), texts);
  });

  it("prints the closing report with the shop's name as typed", async () => {
    await program.bridge('closeSession', { countedCash: 11200, note: TEXT.cashReason });
    const [session] = await program.bridge('listSessions', {});
    await showsAsTyped(await program.bridge('zReportHtml', { sessionId: session!.id }), [TEXT.storeName]);
  });
});
