// The program's life from a fresh data folder: the setup screen's refusals and a new shop, locking,
// the PIN lock-out, a downloaded backup restored on a second program with an empty data folder,
// and what the page may not do (run injected inline script, reach the shop before sign-in).

import { readFileSync, rmSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import type { BridgeReply, CommandName } from '../src/bridge/commands';
import { launchBrowser, openApp, RESULTS_DIR, screenshot, type AppPage } from './support/browser';
import { startProgram, type RunningProgram } from './support/program';
import { DEFAULT_OWNER, expectToast } from './support/shop';

const OWNER = DEFAULT_OWNER;
const WRONG_PIN = '9999';
const WRONG_PIN_MESSAGE = 'رقم سري غير صحيح';
const LOCKED_OUT_MESSAGE = 'محاولات كثيرة، انتظر 30 ثانية';

interface NewShopForm {
  storeName: string;
  ownerName: string;
  pin: string;
  pinConfirm: string;
  recoveryPassword: string;
  recoveryConfirm: string;
}

const VALID_FORM: NewShopForm = {
  storeName: OWNER.storeName,
  ownerName: OWNER.ownerName,
  pin: OWNER.pin,
  pinConfirm: OWNER.pin,
  recoveryPassword: OWNER.recoveryPassword,
  recoveryConfirm: OWNER.recoveryPassword,
};

// Each form breaks one rule more than the checks before it let through, so each shows its own
// message; blanks count as empty after trimming.
const SETUP_REFUSALS: Array<[Partial<NewShopForm>, string]> = [
  [{ storeName: '   ' }, 'أدخل اسم المحل واسم المالك.'],
  [{ pin: '12', pinConfirm: '12' }, 'الرقم السري من 4 إلى 8 أرقام.'],
  [{ pinConfirm: '4321' }, 'الرقمان السريان غير متطابقين.'],
  [{ recoveryPassword: 'short', recoveryConfirm: 'short' }, 'كلمة سر الاسترجاع 8 أحرف على الأقل.'],
  [{ recoveryConfirm: `${OWNER.recoveryPassword}!` }, 'كلمتا سر الاسترجاع غير متطابقتين.'],
];

async function fillNewShop(page: Page, form: NewShopForm): Promise<void> {
  const field = (label: string) => page.locator('label.field').filter({ has: page.getByText(label, { exact: true }) }).locator('input');
  await field('اسم المحل').fill(form.storeName);
  await field('اسم المالك').fill(form.ownerName);
  await field('الرقم السري (للدخول)').fill(form.pin);
  await field('تأكيد الرقم السري').fill(form.pinConfirm);
  await field('كلمة سر الاسترجاع').fill(form.recoveryPassword);
  await field('تأكيدها').fill(form.recoveryConfirm);
}

const formError = (page: Page) => page.locator('.setup-card .form-error');
const padKey = (page: Page, label: string) => page.locator('.pin-keys').getByRole('button', { name: label, exact: true });
// Its label turns to "…" while the pad is busy.
const padSubmit = (page: Page) => page.locator('.pin-keys .pin-key-ok');

/** Types the PIN on the pad and submits it; resolves once the core has answered the sign-in. */
async function submitPin(page: Page, pin: string): Promise<void> {
  for (const digit of pin) await padKey(page, digit).click();
  const answered = page.waitForResponse((r) => r.url().endsWith('/bridge') && (r.request().postData() ?? '').includes('"signIn"'));
  await padSubmit(page).click();
  await answered;
}

/** The page's own bridge request, with the token the page keeps; the reply as sent, refusals included. */
function bridgeFromPage(page: Page, cmd: CommandName, args: unknown = {}) {
  return page.evaluate(
    async ([command, commandArgs]) => {
      const response = await fetch('/bridge', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Qasirola-Token': sessionStorage.getItem('qasirola.token') ?? '' },
        body: JSON.stringify({ cmd: command, args: commandArgs }),
      });
      return (await response.json()) as BridgeReply<unknown>;
    },
    [cmd, args] as const,
  );
}

/** Whether the first element lies to the right of the second, as a right-to-left layout puts it. */
async function isRightOf(page: Page, first: string, second: string): Promise<boolean> {
  const a = await page.locator(first).boundingBox();
  const b = await page.locator(second).boundingBox();
  return !!a && !!b && a.x >= b.x + b.width - 1;
}

/** Waits for the web fonts and returns the families the page loaded. */
function loadedFonts(page: Page): Promise<string[]> {
  return page.evaluate(async () => {
    await document.fonts.ready;
    return [...document.fonts].filter((f) => f.status === 'loaded').map((f) => `${f.family} ${f.weight}`);
  });
}

function expectCleanPage(app: AppPage): void {
  expect(app.pageErrors).toEqual([]);
  expect(app.consoleErrors).toEqual([]);
  expect(app.failedRequests).toEqual([]);
}

let browser: Browser;
let first: RunningProgram;
let second: RunningProgram | undefined;
let app: AppPage;
let page: Page;
let backupFile = '';

beforeAll(async () => {
  first = await startProgram();
  browser = await launchBrowser();
  app = await openApp(browser, first);
  page = app.page;
});

afterAll(async () => {
  await browser?.close();
  const programs = [first, second].filter((p): p is RunningProgram => !!p);
  const codes = await Promise.all(programs.map((p) => p.stop()));
  // The restarted program runs on a data folder handed to it, which it leaves in place.
  for (const p of programs) rmSync(p.dataHome, { recursive: true, force: true });
  expect(codes).toEqual(programs.map(() => 0));
});

describe('a shop from setup to restore', () => {
  it('refuses each broken setup form with its message, then creates the shop and opens the settings', async () => {
    await page.getByRole('tab', { name: 'متجر جديد' }).waitFor();
    expect(await page.getByRole('tab', { name: 'متجر جديد' }).getAttribute('aria-selected')).toBe('true');
    expect(await page.evaluate(() => [document.documentElement.lang, document.documentElement.dir])).toEqual(['ar', 'rtl']);
    expect(await isRightOf(page, '.setup-intro', '.setup-card')).toBe(true);
    expect((await loadedFonts(page)).some((f) => f.startsWith('Cairo'))).toBe(true);
    await page.locator('.startup').waitFor({ state: 'detached' });
    await screenshot(page, 'setup');
    // No shop yet, so nobody is signed in either.
    expect(await bridgeFromPage(page, 'listUsers')).toMatchObject({ ok: false, error: { message: 'سجّل الدخول أولاً.' } });

    const create = page.getByRole('button', { name: 'إنشاء المتجر' });
    for (const [change, message] of SETUP_REFUSALS) {
      await fillNewShop(page, { ...VALID_FORM, ...change });
      await create.click();
      await expect.poll(() => formError(page).textContent()).toBe(message);
      expect(await page.locator('.rail').count()).toBe(0);
    }
    await screenshot(page, 'setup-refused');

    await fillNewShop(page, VALID_FORM);
    await create.click();
    await page.locator('.rail').waitFor({ timeout: 60000 });
    await expectToast(page, 'تم إنشاء متجرك المحلي المشفّر');
    expect(await page.locator('.rail [aria-current="page"]').textContent()).toBe('الإعدادات');
    expect(await page.locator('.content .page-title').first().textContent()).toBe('الإعدادات');
    expect(await page.locator('.user-badge').textContent()).toContain(OWNER.ownerName);
    expect(await page.locator('.brand-store').textContent()).toBe(OWNER.storeName);
    expect(await isRightOf(page, '.rail', '.content')).toBe(true);
    await screenshot(page, 'shell-settings');
    expectCleanPage(app);
  });

  it('locks, and the bridge refuses the shop to a page nobody signed in to', async () => {
    await page.getByRole('button', { name: 'قفل' }).click();
    await page.locator('.lock').waitFor();
    expect(await page.locator('.lock-store').textContent()).toBe(OWNER.storeName);
    expect(await isRightOf(page, '.lock-identity', '.lock-card')).toBe(true);

    for (const cmd of ['getAllSettings', 'listUsers', 'exportBackup'] as const) {
      expect(await bridgeFromPage(page, cmd)).toMatchObject({ ok: false, error: { message: 'سجّل الدخول أولاً.' } });
    }
  });

  it('counts four wrong PINs, locks the pad for 30 seconds after the fifth, then takes the right PIN', async () => {
    for (let attempt = 1; attempt <= 4; attempt++) {
      await submitPin(page, WRONG_PIN);
      await expect.poll(() => page.locator('.pin-error').textContent()).toBe(WRONG_PIN_MESSAGE);
      expect(await padKey(page, '1').isEnabled()).toBe(true);
    }
    await submitPin(page, WRONG_PIN);
    await expect.poll(() => page.locator('.pin-error').textContent()).toBe(LOCKED_OUT_MESSAGE);
    await screenshot(page, 'lock-waiting');

    // Neither the pad nor the keyboard takes a PIN while the lock-out runs, not even the right one.
    for (const label of ['0', '1', '5', '9']) expect(await padKey(page, label).isDisabled()).toBe(true);
    expect(await padSubmit(page).isDisabled()).toBe(true);
    await page.keyboard.type(OWNER.pin);
    await page.keyboard.press('Enter');
    expect(await page.locator('.pin-dot.is-filled').count()).toBe(0);
    expect(await page.locator('.lock').count()).toBe(1);

    await expect.poll(() => padKey(page, '1').isEnabled(), { timeout: 40000, interval: 500 }).toBe(true);
    expect(await page.locator('.pin-error').textContent()).toBe('');
    await screenshot(page, 'lock');

    await submitPin(page, OWNER.pin);
    await page.locator('.rail').waitFor();
    expect(await page.locator('.rail [aria-current="page"]').textContent()).toBe('البيع');
    expect(await page.locator('.page-denied').count()).toBe(0);
    await screenshot(page, 'shell-counter');

    // The token left the address bar for the tab's storage: a reload finds the owner still signed in.
    expect(page.url()).not.toContain('token=');
    await page.reload();
    await page.locator('.rail').waitFor();
    expect(await page.locator('.user-badge').textContent()).toContain(OWNER.ownerName);
    expectCleanPage(app);
  }, 90_000);

  it('downloads an encrypted backup from the settings', async () => {
    await page.locator('.rail').getByRole('button', { name: 'الإعدادات' }).click();
    await page.getByRole('tab', { name: 'الحماية والنسخ' }).click();
    const downloading = page.waitForEvent('download');
    await page.getByRole('button', { name: 'تنزيل نسخة الآن' }).click();
    const download = await downloading;
    expect(download.suggestedFilename()).toMatch(/^qasirola-pos-\d{4}-\d{2}-\d{2}\.qlpos$/);
    backupFile = path.join(RESULTS_DIR, download.suggestedFilename());
    await download.saveAs(backupFile);
    await expectToast(page, 'تم تنزيل نسخة مشفّرة. احتفظ بها في USB أو مكان آمن.');

    const bytes = readFileSync(backupFile);
    expect(bytes.subarray(0, 6).toString('latin1')).toBe('QLPOS1');
    // Sealed: neither the shop's name nor the owner's appears in the file.
    expect(bytes.includes(Buffer.from(OWNER.storeName))).toBe(false);
    expect(bytes.includes(Buffer.from(OWNER.ownerName))).toBe(false);
  });

  it('restores the backup on a second program with an empty data folder, and the shop PIN signs in', async () => {
    second = await startProgram();
    const restoring = await openApp(browser, second);
    const other = restoring.page;
    await other.getByRole('tab', { name: 'استرجاع نسخة' }).click();
    const restore = other.getByRole('button', { name: 'استرجاع', exact: true });

    await restore.click();
    await expect.poll(() => formError(other).textContent()).toBe('اختر ملف النسخة الاحتياطية (.qlpos).');

    await other.locator('input[type="file"]').setInputFiles(backupFile);
    expect(await other.locator('.file-picker-name').textContent()).toBe(path.basename(backupFile));
    const password = other.locator('label.field').filter({ has: other.getByText('كلمة سر الاسترجاع', { exact: true }) }).locator('input');
    await password.fill(`${OWNER.recoveryPassword}x`);
    await restore.click();
    await expect.poll(() => formError(other).textContent(), { timeout: 60000 }).toBe('كلمة سر الاسترجاع غير صحيحة.');
    expect(await other.locator('.lock').count()).toBe(0);
    await screenshot(other, 'restore-refused');

    await password.fill(OWNER.recoveryPassword);
    await restore.click();
    await other.locator('.lock').waitFor({ timeout: 60000 });
    await expectToast(other, 'تم استرجاع البيانات بنجاح');
    expect(await other.locator('.lock-store').textContent()).toBe(OWNER.storeName);

    await submitPin(other, OWNER.pin);
    await other.locator('.rail').waitFor();
    expect(await other.locator('.user-badge').textContent()).toContain(OWNER.ownerName);

    // From the settings a wrong password leaves the open shop as it was; the right one replaces it
    // and the lock screen follows.
    await other.locator('.rail').getByRole('button', { name: 'الإعدادات' }).click();
    await other.getByRole('tab', { name: 'الحماية والنسخ' }).click();
    await other.locator('.card', { hasText: 'استرجاع نسخة' }).locator('input[type="file"]').setInputFiles(backupFile);
    const settingsPassword = other.getByPlaceholder('كلمة سر الاسترجاع');
    const settingsRestore = other.locator('.content').getByRole('button', { name: 'استرجاع', exact: true });
    await settingsPassword.fill('not-the-password');
    await settingsRestore.click();
    await other.getByRole('alertdialog').getByRole('button', { name: 'متابعة' }).click();
    await expectToast(other, 'كلمة سر الاسترجاع غير صحيحة.');
    expect(await other.locator('.rail').count()).toBe(1);
    expect(await other.locator('.brand-store').textContent()).toBe(OWNER.storeName);

    await settingsPassword.fill(OWNER.recoveryPassword);
    await settingsRestore.click();
    await other.getByRole('alertdialog').getByRole('button', { name: 'متابعة' }).click();
    await other.locator('.lock').waitFor({ timeout: 60000 });
    await expectToast(other, 'تم الاسترجاع');
    await submitPin(other, OWNER.pin);
    await other.locator('.rail').waitFor();

    expectCleanPage(restoring);
    await other.context().close();
  }, 120_000);

  it('does not run inline script injected into the page', async () => {
    const violation = page.evaluate(
      () =>
        new Promise<string>((resolve) => {
          document.addEventListener('securitypolicyviolation', (e) => resolve(e.effectiveDirective), { once: true });
        }),
    );
    await page.evaluate(() => {
      const script = document.createElement('script');
      script.textContent = 'window.__injected = true;';
      document.head.appendChild(script);
    });
    expect(await violation).toMatch(/^script-src/);
    expect(await page.evaluate(() => (window as unknown as { __injected?: boolean }).__injected)).toBeUndefined();
  });

  it('saves on SIGTERM: started again on the same data folder it opens the shop at the lock screen', async () => {
    await page.context().close();
    const dataHome = first.dataHome;
    expect(await first.stop({ keepData: true })).toBe(0);
    first = await startProgram({ dataHome });
    const again = await openApp(browser, first);
    await again.page.locator('.lock').waitFor();
    expect(await again.page.locator('.lock-store').textContent()).toBe(OWNER.storeName);
    await submitPin(again.page, OWNER.pin);
    await again.page.locator('.rail').waitFor();
    // The first start of an existing shop makes the day's backup.
    await again.page.locator('.rail').getByRole('button', { name: 'الإعدادات' }).click();
    await again.page.getByRole('tab', { name: 'الحماية والنسخ' }).click();
    await again.page.locator('.chips .chip').first().waitFor();
    expect(await again.page.locator('.chips .chip').allTextContents()).toEqual([expect.stringMatching(/^\d{4}-\d{2}-\d{2}$/)]);
    expectCleanPage(again);
  });
});
