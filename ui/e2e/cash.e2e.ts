// The cash register through the real program: a cashier opens the drawer, records an expense with
// a receipt photo on a manager's PIN and closes by counting blind; the manager then sees the closed
// session with its difference and its report. The cashier and the manager are added through the
// bridge while the owner is signed in (the settings screen has no users tab yet).

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { startApp, stopApp, type AppUnderTest } from './support/app';
import { settledScreenshot } from './support/browser';
import type { ShopUser } from './support/counter';
import type { RunningProgram } from './support/program';
import { expectToast, openScreen, setUpShop } from './support/shop';

const CASHIER: ShopUser = { name: 'كريم', role: 'cashier', pin: '5555' };
const MANAGER: ShopUser = { name: 'نادية', role: 'manager', pin: '6666' };

const FLOAT = '200';
const EXPENSE = '35,50';
// 200 − 35,50: what the drawer should hold, never shown to the cashier.
const EXPECTED = '164,50 DH';
const COUNTED = '150';

let program: RunningProgram;
let app: AppUnderTest;
let page: Page;

/** Every answer of the bridge to the page while the cashier was signed in. */
const cashierReplies: string[] = [];
let recordingCashier = false;

function field(scope: Locator, label: string, tag: 'input' | 'select' = 'input'): Locator {
  return scope.locator('label.field').filter({ has: scope.page().getByText(label, { exact: true }) }).locator(tag);
}

/** Locks the till and signs in with `pin` on the lock screen's pad. */
async function signInAs(pin: string): Promise<void> {
  await page.getByRole('button', { name: 'قفل' }).click();
  const pad = page.locator('.lock .pin-keys');
  await pad.waitFor();
  for (const digit of pin) await pad.getByRole('button', { name: digit, exact: true }).click();
  await pad.locator('.pin-key-ok').click();
  await page.locator('.rail').waitFor();
}

/** A PNG drawn by the page itself: a receipt-like picture with transparent corners. */
async function receiptPng(): Promise<Buffer> {
  const base64 = await page.evaluate(() => {
    const canvas = document.createElement('canvas');
    canvas.width = 320;
    canvas.height = 480;
    const g = canvas.getContext('2d')!;
    g.fillStyle = '#f4efe2';
    g.fillRect(20, 20, 280, 440);
    g.fillStyle = '#333';
    for (let y = 60; y < 420; y += 28) g.fillRect(44, y, 180 + ((y * 7) % 50), 8);
    return canvas.toDataURL('image/png').split(',')[1]!;
  });
  return Buffer.from(base64, 'base64');
}

beforeAll(async () => {
  app = await startApp();
  ({ program, page } = app);
  page.on('response', async (response) => {
    if (!recordingCashier || !response.url().endsWith('/bridge')) return;
    cashierReplies.push(await response.text().catch(() => ''));
  });
});

afterAll(() => stopApp(app));

describe('cash register', () => {
  it('sets up a shop with a cashier and a manager', async () => {
    await setUpShop(page);
    for (const user of [CASHIER, MANAGER]) await program.bridge('addUser', user);
  });

  it('a cashier opens the drawer with a float; the top bar shows the open session', async () => {
    await signInAs(CASHIER.pin);
    recordingCashier = true;
    await page.locator('.topbar').getByRole('button', { name: 'الصندوق مغلق — افتحه للبيع' }).click();
    await page.getByRole('heading', { name: 'افتح الصندوق لبدء البيع' }).waitFor();
    await page.getByPlaceholder('0,00').fill(FLOAT);
    await page.getByRole('button', { name: 'فتح', exact: true }).click();
    await expectToast(page, 'تم فتح الصندوق');
    await expect.poll(() => page.locator('.topbar .pill-green').innerText()).toMatch(/^الصندوق مفتوح\s*#1$/);

    // The blind view: the number of sales and the rule, no figures and no past sessions.
    await page.getByRole('heading', { name: 'الصندوق #1' }).waitFor();
    expect(await page.locator('.session-header').innerText()).toContain(`فتحه: ${CASHIER.name}`);
    await page.getByText('🔒 العدّ الأعمى').waitFor();
    for (const hidden of ['النقود المتوقعة في الدرج', 'حسب طريقة الأداء', 'الصناديق السابقة', 'مصاريف هذا الشهر']) {
      expect(await page.getByText(hidden).count()).toBe(0);
    }
    expect(await page.locator('.cash-actions button').allInnerTexts()).toEqual([
      'إدخال نقود 🔒',
      'إخراج نقود 🔒',
      'مصروف 🔒',
      'إغلاق الصندوق (Z)',
    ]);
    await settledScreenshot(page, 'cash-cashier');
  });

  it('records an expense with a receipt photo through a manager PIN', async () => {
    await page.getByRole('button', { name: 'مصروف 🔒' }).click();
    const dialog = page.getByRole('dialog', { name: 'مصروف جديد' });
    expect(await field(dialog, 'الفئة', 'select').inputValue()).toBe('كراء');
    await field(dialog, 'الفئة', 'select').selectOption('كهرباء وماء');
    await field(dialog, 'المبلغ').fill(EXPENSE);
    expect(await field(dialog, 'الطريقة', 'select').inputValue()).toBe('cash');
    await field(dialog, 'ملاحظة').fill('فاتورة نونبر');

    // A file that is not a picture is refused and leaves the button as it was.
    const wrongChooser = page.waitForEvent('filechooser');
    await dialog.getByRole('button', { name: 'صورة الوصل (اختياري)' }).click();
    await (await wrongChooser).setFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('x') });
    await expectToast(page, 'اختر صورة (JPG أو PNG).');

    const chooser = page.waitForEvent('filechooser');
    await dialog.getByRole('button', { name: 'صورة الوصل (اختياري)' }).click();
    await (await chooser).setFiles({ name: 'receipt.png', mimeType: 'image/png', buffer: await receiptPng() });
    await dialog.getByRole('button', { name: 'تغيير صورة الوصل' }).waitFor();
    expect(await dialog.locator('.proof-photo-preview').innerText()).toMatch(/^\d+ KB$/);
    await settledScreenshot(page, 'cash-expense-dialog');

    await dialog.getByRole('button', { name: 'حفظ' }).click();
    const approval = page.getByRole('dialog', { name: 'موافقة المسؤول' });
    await approval.waitFor();
    expect(await approval.locator('.approval-what').innerText()).toBe('تسجيل مصروف — مصروف كهرباء وماء 35,50 DH');
    expect(await approval.locator('.approval-who').innerText()).toBe(`الطلب من: ${CASHIER.name}`);
    for (const digit of MANAGER.pin) await approval.getByRole('button', { name: digit, exact: true }).click();
    await approval.locator('.pin-key-ok').click();
    await expectToast(page, 'تم تسجيل المصروف');
    await dialog.waitFor({ state: 'detached' });
  });

  it('closes by counting, without ever being shown the expected cash', async () => {
    await page.getByRole('button', { name: 'إغلاق الصندوق (Z)' }).click();
    const dialog = page.getByRole('dialog', { name: 'إغلاق الصندوق' });
    const close = dialog.getByRole('button', { name: 'إغلاق وطباعة Z' });
    expect(await close.isDisabled()).toBe(true);
    await field(dialog, 'المبلغ المعدود').fill(COUNTED);
    expect(await dialog.getByText('الفرق:').count()).toBe(0);
    await settledScreenshot(page, 'cash-close-blind');
    await close.click();
    await expectToast(page, 'تم إغلاق الصندوق');
    await expectToast(page, 'تم الإغلاق. تقرير Z متاح للمسير والمالك.');
    await page.getByRole('heading', { name: 'افتح الصندوق لبدء البيع' }).waitFor();
    expect(await page.getByRole('dialog').count()).toBe(0);
    await page.locator('.topbar').getByRole('button', { name: 'الصندوق مغلق — افتحه للبيع' }).waitFor();

    recordingCashier = false;
    expect(cashierReplies.length).toBeGreaterThan(5);
    for (const reply of cashierReplies) {
      expect(reply).not.toMatch(/expectedCash|byMethod|"expected_cash":-?\d|"difference":-?\d|16450/);
    }
    expect(await page.locator('body').innerText()).not.toContain(EXPECTED);
  });

  it('the manager sees the closed session with its difference and its report', async () => {
    await signInAs(MANAGER.pin);
    await openScreen(page, 'الصندوق');
    const row = page.locator('.past-sessions tbody tr').first();
    await row.locator('td').first().waitFor();
    const cells = (await row.locator('td').allInnerTexts()).map((c) => c.trim());
    expect([cells[0], ...cells.slice(3, 6)]).toEqual(['1', EXPECTED, '150,00 DH', '-14,50 DH']);
    expect(await row.locator('.badge').getAttribute('class')).toContain('badge-red');
    await page.getByRole('heading', { name: 'مصاريف هذا الشهر · 35,50 DH' }).waitFor();
    // The cashier's expense, filed under her, with the photo shrunk to a JPEG (only a manager lists expenses).
    const now = new Date();
    const [expense] = await program.bridge(
      'listExpenses',
      { from: new Date(now.getFullYear(), now.getMonth(), 1).toISOString(), to: new Date(now.getFullYear(), now.getMonth() + 1, 1).toISOString() },
    );
    expect(expense).toMatchObject({ category: 'كهرباء وماء', amount: 3550, user_name: CASHIER.name });
    const photos = await program.bridge('listAttachments', {
      refType: 'expense',
      refId: expense!.id,
    });
    expect(photos).toEqual([expect.objectContaining({ mime: 'image/jpeg', width: 320, height: 480 })]);

    expect(await page.locator('.cash-section .section-title').allInnerTexts()).toEqual([
      'مصاريف هذا الشهر · 35,50 DH',
      'الصناديق السابقة',
    ]);
    await settledScreenshot(page, 'cash-manager');

    await row.getByRole('button', { name: 'تقرير Z #1' }).click();
    const report = page.getByRole('dialog', { name: 'تقرير Z — الصندوق #1' });
    const totals = await report.locator('.z-totals').innerText();
    expect(totals).toMatch(/النقود المتوقعة في الدرج\s+164,50 DH/);
    expect(totals).toMatch(/الفرق\s+-14,50 DH/);
    expect(await report.locator('.figure-line', { hasText: '- مصاريف نقدية' }).innerText()).toMatch(/35,50 DH$/);
    await settledScreenshot(page, 'cash-z-report');
    await report.getByRole('button', { name: 'إغلاق' }).click();
  });

  it('left no page errors', () => {
    expect(app.pageErrors).toEqual([]);
    expect(app.consoleErrors).toEqual([]);
  });
});
