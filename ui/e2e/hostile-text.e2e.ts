// Markup typed into every text a shop keeps: names, variants, notes, reasons, references and the
// shop's own settings. Each must show on the screens and on the printed pages exactly as typed, and
// none of it may run (see support/hostile).

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { startApp, stopApp, type AppUnderTest } from './support/app';
import { cartLines, MILK, prepareShop, scan, signInByKeyboard } from './support/counter';
import { expectInert, expectShown, printsAsTyped, SHORT_MARKUP, typed, watchDialogs } from './support/hostile';
import type { RunningProgram } from './support/program';
import { DEFAULT_OWNER, expectToast, openScreen } from './support/shop';

const TEXT = {
  storeName: typed('دكان'),
  address: typed('زنقة'),
  footer: typed('شكراً'),
  docTerms: typed('Paiement'),
  category: typed('صنف'),
  product: typed('منتج'),
  variant: typed('لون'),
  customer: typed('زبون'),
  customerNote: typed('ملاحظة'),
  supplier: typed('مورد'),
  user: typed('مستخدم'),
  expenseNote: typed('مصروف'),
  cashReason: typed('سبب'),
  saleNote: typed('بيع'),
  stockNote: typed('تالف'),
  purchaseReference: typed('F-'),
  documentCustomer: typed('Client'),
  documentLine: typed('Article'),
  documentNotes: typed('Notes'),
  documentPhone: typed('06', SHORT_MARKUP),
  documentIce: typed('ICE', SHORT_MARKUP),
  documentAddress: typed('Adresse'),
  documentDescription: typed('Detail'),
  documentUnit: typed('kg', SHORT_MARKUP),
  expenseCategory: typed('نقل'),
  sku: typed('SKU', SHORT_MARKUP),
};
/** The shop's other details, printed on its documents and, some of them, on its receipts. */
const IDENTITY = {
  store_legal_name: typed('SARL'),
  store_activity: typed('Epicerie'),
  store_city: typed('Rabat'),
  store_phone: typed('0537'),
  store_email: typed('mail'),
  store_website: typed('web'),
  store_ice: typed('ICE'),
  store_if: typed('IF'),
  store_rc: typed('RC'),
  store_patente: typed('Patente'),
  store_cnss: typed('CNSS'),
  store_bank: typed('Banque'),
  store_rib: typed('RIB'),
  doc_footer: typed('Pied'),
};
const BARCODE = '6111000009999';
/** How the counter, the receipt and the labels name the product in that colour. */
const VARIANT_ITEM = `${TEXT.product} · ${TEXT.variant}`;

let app: AppUnderTest;
let program: RunningProgram;
let page: Page;
let browser: Browser;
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
      ...IDENTITY,
    },
  });
  const category = await started.bridge('saveCategory', { name: TEXT.category, color: '#2e7d32' });
  const productId = await started.bridge('saveProduct', {
    name: TEXT.product,
    barcode: BARCODE,
    price: 1000,
    cost: 600,
    categoryId: category,
    openingQty: 5,
  });
  await started.bridge('saveProduct', { name: 'منتج بلا باركود', sku: TEXT.sku, price: 500, categoryId: category });
  const variantId = await started.bridge('saveVariant', { productId, kind: 'color', name: TEXT.variant, openingQty: 3 });
  await started.bridge('adjustStock', { productId, variantId, delta: -1, reason: 'damage', note: TEXT.stockNote });
  const customerId = await started.bridge('saveCustomer', { name: TEXT.customer, phone: '0600000001', note: TEXT.customerNote });
  await started.bridge('saveSupplier', { name: TEXT.supplier, phone: '0600000002' });
  await started.bridge('addUser', { name: TEXT.user, role: 'cashier', pin: '2468' });
  await started.bridge('openSession', { openingCash: 10000 });
  await started.bridge('recordExpense', { category: TEXT.expenseCategory, amount: 500, method: 'cash', note: TEXT.expenseNote });
  await started.bridge('recordCashMove', { kind: 'in', amount: 700, reason: TEXT.cashReason });
  const document = await started.bridge('createDocument', {
    input: {
      type: 'invoice',
      customerName: TEXT.documentCustomer,
      customerPhone: TEXT.documentPhone,
      customerIce: TEXT.documentIce,
      customerAddress: TEXT.documentAddress,
      notes: TEXT.documentNotes,
      lines: [
        {
          name: TEXT.documentLine,
          description: TEXT.documentDescription,
          unit: TEXT.documentUnit,
          qty: '1',
          unitPrice: 5000,
          taxRate: 2000,
        },
      ],
    },
  });
  documentId = document.id;
  // The cashier with the markup in her name sells: she is the seller on the receipt and the reports.
  await started.bridge('lock', {});
  await started.bridge('signIn', { pin: '2468' });
  const sale = await started.bridge('postSale', {
    lines: [
      { productId, colorId: variantId, qty: 1 },
      { productId: MILK.id!, qty: 1 },
    ],
    payments: [{ method: 'cash', amount: 2000 }],
    customerId,
    note: TEXT.saleNote,
  });
  saleId = sale.id;
  await started.bridge('lock', {});
}

/** The text of the page last written into the till's invisible print frame. */
async function printFrameText(): Promise<string> {
  const handle = await page.waitForFunction(
    () => {
      const frame = document.querySelector('iframe[aria-hidden="true"]') as HTMLIFrameElement | null;
      const text = frame?.contentDocument?.body?.innerText ?? '';
      return text.length > 0 ? text : null;
    },
    null,
    { timeout: 10000, polling: 20 },
  );
  return (await handle.jsonValue()) as string;
}

beforeAll(async () => {
  app = await startApp({ prepare });
  ({ program, page, browser } = app);
  watchDialogs(page);
  await signInByKeyboard(page, DEFAULT_OWNER.pin);
});

afterAll(() => stopApp(app));

describe('markup typed into the shop', () => {
  it.each([
    ['البيع', '', [TEXT.storeName, TEXT.product, TEXT.category]],
    ['المنتجات', '', [TEXT.product, TEXT.sku]],
    ['الزبناء', '', [TEXT.customer]],
    ['الموردون', '', [TEXT.supplier]],
    ['الصندوق', '📒 دفتر الصندوق', [TEXT.expenseNote, TEXT.expenseCategory, TEXT.cashReason]],
    ['المبيعات', '', [TEXT.customer]],
    ['الوثائق', '', [TEXT.documentCustomer]],
    ['المخزون', 'الحركات', [TEXT.product, TEXT.variant, TEXT.stockNote]],
    ['التقارير', '', [TEXT.product, TEXT.user]],
    ['الإعدادات', 'المستخدمون', [TEXT.user]],
  ] as const)('shows as typed on the screen %s %s', async (screen, tab, texts) => {
    await openScreen(page, screen);
    if (tab) await page.getByRole('tab', { name: tab }).click();
    await expectShown(page, texts);
    await expectInert(page);
  });

  it('shows the colour as typed at the counter and puts it in the cart', async () => {
    await openScreen(page, 'البيع');
    await page.locator('.pos-tile', { hasText: TEXT.product }).click();
    await expectShown(page, [TEXT.variant], '.picker');
    await page.locator('.picker-option', { hasText: TEXT.variant }).click();
    await page.locator('.picker-add').click();
    await expect.poll(() => cartLines(page)).toEqual([`${VARIANT_ITEM} ×1`]);
    await expectInert(page);
  });

  it('shows the sale with its colour and customer as typed in its dialog', async () => {
    await openScreen(page, 'المبيعات');
    await page.locator('.sales-table tbody tr', { hasText: TEXT.customer }).click();
    const dialog = page.getByRole('dialog', { name: /فاتورة #/ });
    await expect.poll(() => dialog.innerText()).toContain(VARIANT_ITEM);
    expect(await dialog.innerText()).toContain(TEXT.customer);
    expect(await dialog.innerText()).toContain(TEXT.user);
    await expectInert(page);
    await dialog.getByRole('button', { name: 'إغلاق' }).first().click();
  });

  it('prints the labels of the colour with its name as typed', async () => {
    await openScreen(page, 'المنتجات');
    await page.getByRole('button', { name: 'الملصقات' }).click();
    await page.locator('.products-table tbody tr', { hasText: TEXT.product }).getByRole('checkbox').check();
    await page.getByText('1 مختار').waitFor();
    await page.getByRole('button', { name: 'طباعة الملصقات' }).click();

    const dialog = page.getByRole('dialog', { name: 'طباعة الملصقات' });
    await expect.poll(() => dialog.locator('.labels-table tbody').innerText()).toContain(VARIANT_ITEM);
    const preview = page.frameLocator('iframe.labels-preview-frame');
    await expect.poll(() => preview.locator('.label .name').first().innerText()).toBe(VARIANT_ITEM);
    await expectInert(page);

    await dialog.getByRole('button', { name: 'طباعة', exact: true }).click();
    expect(await printFrameText()).toContain(VARIANT_ITEM);
    await expectInert(page);
    await dialog.getByRole('button', { name: 'إغلاق' }).first().click();
  });

  it('receives goods under a reference with markup, and the purchase shows as typed where it is listed', async () => {
    await openScreen(page, 'المخزون');
    await page.getByRole('tab', { name: 'استلام بضاعة' }).click();
    const head = page.locator('.receiving-head');
    await head.locator('label.field', { hasText: 'المورد' }).locator('select').selectOption({ label: TEXT.supplier });
    await scan(page, BARCODE);
    const line = page.locator('.receiving-table tbody tr', { hasText: TEXT.product });
    await expect.poll(() => line.locator('select option').allTextContents()).toContain(TEXT.variant);
    const reference = head.locator('label.field', { hasText: 'رقم فاتورة المورد' }).locator('input');
    await reference.fill(TEXT.purchaseReference);
    expect(await reference.inputValue()).toBe(TEXT.purchaseReference);
    await page.getByRole('button', { name: 'تأكيد الاستلام' }).click();
    await expectToast(page, 'تم استلام البضاعة: تحديث المخزون والتكلفة المتوسطة');
    await expectInert(page);

    await openScreen(page, 'الموردون');
    await page.locator('.suppliers-table tbody tr', { hasText: TEXT.supplier }).click();
    const supplier = page.getByRole('dialog', { name: TEXT.supplier });
    await expect.poll(() => supplier.locator('.supplier-table', { hasText: 'المشتريات' }).locator('tbody tr').count()).toBe(1);
    expect(await supplier.innerText()).toContain(TEXT.supplier);
    await expectInert(page);
    await supplier.getByRole('button', { name: 'إغلاق' }).first().click();

    await openScreen(page, 'المخزون');
    await page.getByRole('tab', { name: 'الكميات' }).click();
    await page.locator('.data-table tbody tr', { hasText: TEXT.product }).first().click();
    const card = page.getByRole('dialog', { name: `بطاقة المخزون: ${TEXT.product}` });
    await expect.poll(() => card.innerText()).toContain(TEXT.supplier);
    expect(await card.innerText()).toContain(TEXT.variant);
    await expectInert(page);
    await card.getByRole('button', { name: 'إغلاق' }).first().click();

    await openScreen(page, 'الصندوق');
    await page.getByRole('tab', { name: '📒 دفتر الصندوق' }).click();
    await expectShown(page, ['شراء رقم 1', TEXT.expenseNote]);
    await expectInert(page);
  });

  it.each([
    [
      'the receipt',
      () => program.bridge('saleReceipt', { saleId }),
      [TEXT.storeName, TEXT.user, VARIANT_ITEM, TEXT.customer, TEXT.footer, IDENTITY.store_phone, IDENTITY.store_ice],
    ],
    [
      'the invoice',
      () => program.bridge('renderDocumentHtml', { documentId }),
      [
        TEXT.documentCustomer,
        TEXT.documentLine,
        TEXT.documentNotes,
        TEXT.documentPhone,
        TEXT.documentIce,
        TEXT.documentAddress,
        TEXT.documentDescription,
        TEXT.documentUnit,
        TEXT.address,
        TEXT.docTerms,
        ...Object.values(IDENTITY),
      ],
    ],
    [
      'the cash book',
      () => program.bridge('cashBookHtml', { from: '2000-01-01T00:00:00.000Z', to: '2100-01-01T00:00:00.000Z' }),
      [TEXT.storeName, TEXT.expenseNote, TEXT.expenseCategory, TEXT.cashReason],
    ],
  ] as const)('prints %s with the texts as typed', async (_name, render, texts) => {
    await printsAsTyped(browser, await render(), texts);
  });

  it("prints the closing report with the shop's name as typed", async () => {
    await program.bridge('closeSession', { countedCash: 11200, note: TEXT.cashReason });
    const [session] = await program.bridge('listSessions', {});
    await printsAsTyped(browser, await program.bridge('zReportHtml', { sessionId: session!.id }), [TEXT.storeName]);
  });

  it('left no page errors', () => {
    expect(app.pageErrors).toEqual([]);
    expect(app.consoleErrors).toEqual([]);
  });
});
