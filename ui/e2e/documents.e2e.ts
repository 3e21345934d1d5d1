// Quotes and invoices through the real program: an invoice typed in the editor with a product from
// the catalogue and a free line, issued and paid in cash into the open drawer; a quote converted
// into an invoice; and the formal invoice of a counter sale, shown to the owner and printed at once
// for a cashier after a manager's PIN (the same invoice: a sale has one).

import { mkdirSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { startApp, stopApp, type AppUnderTest } from './support/app';
import { CASHIER, MANAGER, MILK, OIL, prepareShop, signInByKeyboard } from './support/counter';
import type { RunningProgram } from './support/program';
import { expectedCash, expectToast, openScreen } from './support/shop';

const SCREENSHOTS = '/tmp/qasirola-documents';
const YEAR = new Date().toISOString().slice(0, 4);
const ref = (n: number, prefix = 'FAC') => `${prefix}-${YEAR}-${String(n).padStart(4, '0')}`;
const COMPANY = 'Société Atlas SARL';
const COUNTER_CUSTOMER = 'Client Comptoir';

let program: RunningProgram;
let app: AppUnderTest;
let page: Page;

async function shot(name: string): Promise<void> {
  mkdirSync(SCREENSHOTS, { recursive: true });
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'));
  await page.screenshot({ path: `${SCREENSHOTS}/${name}.png` });
}

function field(scope: Locator, label: string, tag: 'input' | 'select' = 'input'): Locator {
  return scope.locator('label.field').filter({ has: scope.page().getByText(label, { exact: true }) }).locator(tag);
}

const viewer = (title: string) => page.getByRole('dialog', { name: title });
const badge = (dialog: Locator) => dialog.locator('.document-viewer-bar .badge');
const previewText = (dialog: Locator) => dialog.frameLocator('.document-preview iframe').locator('body').innerText();

/** The visible texts of the editor's totals, as "label value". */
async function editorTotals(dialog: Locator): Promise<string[]> {
  const figures = await dialog.locator('.document-figures > div').allInnerTexts();
  return figures.map((f) => f.replace(/\s+/g, ' ').trim());
}

async function approveWithPin(pin: string): Promise<void> {
  const pad = page.getByRole('dialog', { name: 'موافقة المسؤول' }).locator('.pin-keys');
  for (const digit of pin) await pad.getByRole('button', { name: digit, exact: true }).click();
  await pad.locator('.pin-key-ok').click();
}

beforeAll(async () => {
  app = await startApp({
    prepare: async (started) => {
      await prepareShop(started);
      await started.bridge('saveSettings', { values: { prices_include_tax: '1', doc_language: 'fr' } });
      await started.bridge('openSession', { openingCash: 10000 });
    },
  });
  ({ program, page } = app);
  await page.locator('.rail').waitFor();
});

afterAll(() => stopApp(app));

describe('quotes and invoices', () => {
  it('types an invoice of two lines in the editor, with the totals of the core', async () => {
    await openScreen(page, 'الوثائق');
    await page.getByText('لا توجد وثائق بعد. أنشئ أول فاتورة.').waitFor();
    await page.getByRole('button', { name: 'فاتورة جديدة' }).click();
    const editor = page.getByRole('dialog', { name: 'فاتورة جديدة' });
    const save = editor.getByRole('button', { name: 'حفظ' });
    expect(await save.isDisabled()).toBe(true);
    expect(await field(editor, 'التاريخ').inputValue()).toBe(new Date().toISOString().slice(0, 10));

    await field(editor, 'اسم الزبون / الشركة').fill(COMPANY);
    await field(editor, 'ICE الزبون').fill('001234567000089');
    await editor.getByPlaceholder('🔎 أضف منتجاً من المخزون (الاسم أو الباركود)…').fill(MILK.name);
    await editor.locator('.document-product-results').getByRole('button', { name: new RegExp(MILK.name) }).click();

    const lines = editor.locator('tr.document-line');
    await expect.poll(() => lines.count()).toBe(1);
    const first = lines.nth(0);
    expect(await first.getByRole('textbox', { name: 'البيان' }).inputValue()).toBe(MILK.name);
    expect(await first.getByRole('textbox', { name: 'الثمن' }).inputValue()).toBe('7.50');
    await first.getByRole('textbox', { name: 'الكمية' }).fill('2');
    await first.getByRole('combobox', { name: 'TVA %' }).selectOption('20');

    await editor.getByRole('button', { name: 'سطر حر' }).click();
    await expect.poll(() => lines.count()).toBe(2);
    const second = lines.nth(1);
    expect(await second.getByRole('textbox', { name: 'الكمية' }).inputValue()).toBe('1');
    await second.getByRole('textbox', { name: 'البيان' }).fill('Prestation');
    await second.getByRole('textbox', { name: 'الكمية' }).fill('1,5');
    await second.getByRole('textbox', { name: 'الثمن' }).fill('100');
    await second.getByRole('combobox', { name: 'TVA %' }).selectOption('20');

    // Prices include the tax: 2 × 7,50 and 1,5 × 100,00, of which 20 % is VAT.
    await expect.poll(() => lines.locator('.line-amount').allInnerTexts()).toEqual(['15,00 DH', '150,00 DH']);
    await expect.poll(() => editorTotals(editor)).toEqual(['دون ضريبة: 137,50 DH', 'الضريبة: 27,50 DH', 'المجموع: 165,00 DH']);

    // A third line left blank is not saved.
    await editor.getByRole('button', { name: 'سطر حر' }).click();
    expect(await lines.nth(2).locator('.line-amount').innerText()).toBe('—');
    await shot('editor');

    await save.click();
    await expectToast(page, 'تم الحفظ');
    await editor.waitFor({ state: 'detached' });
    const shown = viewer(`${ref(1)} — ${COMPANY}`);
    await shown.waitFor();
    expect(await badge(shown).innerText()).toBe('مسودة');
    const detail = await program.bridge('getDocument', { documentId: (await program.bridge('listDocuments', { type: 'invoice' }))[0]!.id });
    expect(detail.lines.map((l) => [l.name, l.qty_milli, l.total])).toEqual([
      [MILK.name, 2000, 1500],
      ['Prestation', 1500, 15000],
    ]);
  });

  it('issues the invoice and records its cash payment in the open drawer', async () => {
    const shown = viewer(`${ref(1)} — ${COMPANY}`);
    expect(await shown.locator('.dialog-foot button').allInnerTexts()).toEqual([
      'تعديل',
      'إصدار الفاتورة',
      'نسخ',
      'نسخ كعرض',
      'إلغاء',
    ]);
    await shown.getByRole('button', { name: 'إصدار الفاتورة' }).click();
    await expectToast(page, 'تم إصدار الفاتورة');
    await expect.poll(() => badge(shown).innerText()).toBe('صادرة');

    await shown.getByRole('button', { name: 'تسجيل الأداء' }).click();
    const payment = page.getByRole('dialog', { name: `أداء ${ref(1)} — 165,00 DH` });
    await payment.getByText('الأداء نقداً يُسجَّل في دفتر الصندوق تلقائياً.', { exact: true }).waitFor();
    await payment.getByRole('button', { name: 'نقداً' }).click();
    await expectToast(page, 'تم الأداء وتسجيله في دفتر الصندوق');
    await payment.waitFor({ state: 'detached' });
    await expect.poll(() => badge(shown).innerText()).toBe('مؤداة');
    await expect.poll(() => previewText(shown)).toContain('PAYÉE');
    expect(await shown.locator('.dialog-foot button').allInnerTexts()).toEqual(['نسخ', 'نسخ كعرض']);
    await shot('invoice-paid');

    await shown.getByRole('button', { name: 'إغلاق' }).click();
    const row = page.locator('.documents-table tbody tr').filter({ hasText: ref(1) });
    expect((await row.locator('td').allInnerTexts()).map((c) => c.trim())).toEqual([
      ref(1),
      new Date().toISOString().slice(0, 10),
      COMPANY,
      '165,00 DH',
      'مؤداة',
    ]);
    // 100,00 opening float + 165,00.
    await expect.poll(() => expectedCash(page)).toBe('265,00 DH');
  });

  it('converts a quote into an invoice and opens the invoice', async () => {
    await program.bridge('createDocument', {
      input: {
        type: 'quote',
        customerName: 'Riad Dar Salam',
        lines: [{ name: 'Tapis berbère', qty: '2', unitPrice: 120000, taxRate: 2000 }],
      },
    });
    await openScreen(page, 'الوثائق');
    await page.getByRole('tab', { name: 'عروض الأثمنة (Devis)' }).click();
    await page.getByRole('button', { name: 'عرض جديد' }).waitFor();
    await page.locator('.documents-table tbody tr').filter({ hasText: ref(1, 'DEV') }).click();
    const quote = viewer(`${ref(1, 'DEV')} — Riad Dar Salam`);
    await quote.getByRole('button', { name: 'تحويل إلى فاتورة' }).waitFor();
    expect(await quote.locator('.dialog-foot button').allInnerTexts()).toEqual([
      'تعديل',
      'تم الإرسال',
      'تحويل إلى فاتورة',
      'مقبول',
      'مرفوض',
      'نسخ',
      'إلغاء',
    ]);
    await quote.getByRole('button', { name: 'تحويل إلى فاتورة' }).click();
    await expectToast(page, 'تم التحويل إلى فاتورة');
    const invoice = viewer(`${ref(2)} — Riad Dar Salam`);
    await invoice.waitFor();
    expect(await badge(invoice).innerText()).toBe('مسودة');
    expect(await page.getByRole('tab', { name: 'الفواتير' }).getAttribute('aria-selected')).toBe('true');
    await invoice.getByRole('button', { name: 'إغلاق' }).click();

    await page.getByRole('tab', { name: 'عروض الأثمنة (Devis)' }).click();
    const quoteRow = page.locator('.documents-table tbody tr').filter({ hasText: ref(1, 'DEV') });
    await expect.poll(() => quoteRow.locator('.badge').innerText()).toBe('تحوّل لفاتورة');
    await shot('quotes');
  });

  it("makes the formal invoice of a sale without customer, under the name typed", async () => {
    await program.bridge('postSale', { lines: [{ productId: OIL.id!, qty: 2 }], payments: [{ method: 'cash', amount: 9100 }] });
    await openScreen(page, 'المبيعات');
    await page.locator('.sales-page tbody tr', { hasText: '#1' }).click();
    const sale = page.getByRole('dialog', { name: 'فاتورة #1' });
    await sale.getByRole('button', { name: 'فاتورة رسمية' }).click();

    const question = page.getByRole('alertdialog', { name: 'اسم الزبون أو الشركة على الفاتورة:' });
    await question.getByRole('textbox').fill(COUNTER_CUSTOMER);
    await question.getByRole('button', { name: 'متابعة' }).click();
    await expectToast(page, 'تم إنشاء الفاتورة');
    await sale.waitFor({ state: 'detached' });

    const invoice = viewer(`${ref(3)} — ${COUNTER_CUSTOMER}`);
    await invoice.waitFor();
    expect(await badge(invoice).innerText()).toBe('مؤداة');
    await shot('invoice-from-sale');
    await expect.poll(() => previewText(invoice)).toContain('91,00');
    await invoice.getByRole('button', { name: 'إغلاق' }).click();
  });

  it("prints the sale's invoice at once for a cashier, after a manager's PIN", async () => {
    await page.getByRole('button', { name: 'قفل' }).click();
    await signInByKeyboard(page, CASHIER.pin);
    expect(await page.locator('.rail').getByRole('button', { name: 'الوثائق' }).count()).toBe(0);

    await openScreen(page, 'المبيعات');
    await page.locator('.sales-page tbody tr', { hasText: '#1' }).click();
    const sale = page.getByRole('dialog', { name: 'فاتورة #1' });
    // The sale still has no customer of its own: the name is asked again.
    await sale.getByRole('button', { name: 'فاتورة رسمية' }).click();
    const question = page.getByRole('alertdialog', { name: 'اسم الزبون أو الشركة على الفاتورة:' });
    await question.getByRole('textbox').fill(COUNTER_CUSTOMER);
    await question.getByRole('button', { name: 'متابعة' }).click();

    const approval = page.getByRole('dialog', { name: 'موافقة المسؤول' });
    await approval.getByText('فاتورة رسمية للبيع #1').waitFor();
    await approveWithPin(MANAGER.pin);
    await expectToast(page, 'تم إنشاء الفاتورة');
    const handle = await page.waitForFunction(
      () => {
        const frame = document.querySelector('iframe[aria-hidden="true"]') as HTMLIFrameElement | null;
        const text = frame?.contentDocument?.body?.innerText ?? '';
        return text.includes('FAC-') ? text : null;
      },
      null,
      { timeout: 10000, polling: 20 },
    );
    // The invoice already made for this sale, not a new one.
    expect(await handle.jsonValue()).toContain(ref(3));
    expect(await program.bridge('documentYearTotals', { type: 'invoice', year: Number(YEAR) })).toMatchObject({ count: 3 });
    expect(await page.locator('.rail [aria-current="page"]').innerText()).toContain('المبيعات');
  });

  it('left no page errors', () => {
    expect(app.pageErrors).toEqual([]);
    expect(app.consoleErrors).toEqual([]);
  });
});
