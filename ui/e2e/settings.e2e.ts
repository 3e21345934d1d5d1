// The settings screen through the real program: each tab's save sends its fixed key list and adds
// one sound journal entry; the drawer test is journalled; the owner adds a cashier who signs in and
// sells, then suspends her; a backup is downloaded, restored and listed from the security tab.
// Screenshots of every tab at the two till sizes go to /tmp/settings-shots.

import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { RULE_KEYS, STORE_KEYS } from '../src/screens/settings/workingCopy';
import { launchBrowser, openApp, RESULTS_DIR, type AppPage } from './support/browser';
import { cartLines, MILK, scan, type ShopUser } from './support/counter';
import { startProgram, type RunningProgram } from './support/program';
import { DEFAULT_OWNER, expectToast, openScreen, setUpShop } from './support/shop';

const CASHIER: ShopUser = { name: 'سلمى', role: 'cashier', pin: '5555' };
const SHOTS_DIR = process.env.SETTINGS_SHOTS ?? '/tmp/settings-shots';
const TABS = ['المحل والإيصال', 'قواعد البيع', 'الطابعة والدرج', 'المستخدمون', 'الربط مع المنصة', 'الحماية والنسخ'];

let program: RunningProgram;
let browser: Browser;
let app: AppPage;
let page: Page;

const tab = (label: string) => page.getByRole('tab', { name: label });
const field = (label: string) => page.locator('label.field').filter({ has: page.getByText(label, { exact: true }) }).locator('input');

async function openSettingsTab(label: string): Promise<void> {
  await openScreen(page, 'الإعدادات');
  await tab(label).click();
  await page.locator(`.tab.is-active`, { hasText: label }).waitFor();
}

/** The journal's length, as the owner's check reports it. */
async function journalEntries(): Promise<number> {
  const check = await program.bridge('verifyJournal', {});
  expect(check.ok).toBe(true);
  return check.entries;
}

/** Runs `act` and answers the arguments of the one `cmd` request the page sent meanwhile. */
async function sentArgs(cmd: string, act: () => Promise<void>): Promise<Record<string, unknown>> {
  const request = page.waitForRequest((r) => r.url().endsWith('/bridge') && (r.postData() ?? '').includes(`"cmd":"${cmd}"`));
  await act();
  return (JSON.parse((await request).postData()!) as { args: Record<string, unknown> }).args;
}

async function signInWithPad(pin: string): Promise<void> {
  const pad = page.locator('.lock .pin-keys');
  await pad.waitFor();
  for (const digit of pin) await pad.getByRole('button', { name: digit, exact: true }).click();
  const answered = page.waitForResponse((r) => r.url().endsWith('/bridge') && (r.request().postData() ?? '').includes('"signIn"'));
  await pad.locator('.pin-key-ok').click();
  await answered;
}

async function lock(): Promise<void> {
  await page.getByRole('button', { name: 'قفل' }).click();
  await page.locator('.lock').waitFor();
}

beforeAll(async () => {
  program = await startProgram();
  browser = await launchBrowser();
  app = await openApp(browser, program);
  page = app.page;
  await setUpShop(page);
  mkdirSync(SHOTS_DIR, { recursive: true });
}, 120_000);

afterAll(async () => {
  await browser?.close();
  if (program) expect(await program.stop()).toBe(0);
});

describe('the settings screen', () => {
  it('saves the store tab as its 25 keys and journals it once', async () => {
    await openSettingsTab('المحل والإيصال');
    await field('الاسم التجاري').fill('محل النور');
    await field('ICE').fill('0012345670000891234');
    // The field keeps at most 15 characters.
    expect(await field('ICE').inputValue()).toBe('001234567000089');
    await page.locator('select[name="receipt_width"]').selectOption('80');
    await page.getByRole('button', { name: 'كلاسيكي (Classique)' }).click();
    await expect.poll(() => page.frameLocator('.receipt-frame').locator('body').innerText()).toContain('محل النور');

    const before = await journalEntries();
    const args = await sentArgs('saveSettings', () => page.locator('.card', { hasText: 'هوية المحل' }).getByRole('button', { name: 'حفظ' }).click());
    await expectToast(page, 'تم الحفظ');
    const values = args.values as Record<string, string>;
    expect(Object.keys(values)).toEqual(STORE_KEYS);
    expect(values).toMatchObject({ store_name: 'محل النور', store_ice: '001234567000089', receipt_width: '80', doc_template: 'classic' });
    expect(await journalEntries()).toBe(before + 1);
    expect(await program.bridge('getSetting', { key: 'store_name' })).toBe('محل النور');
    await expect.poll(() => page.locator('.brand-store').textContent()).toBe('محل النور');
  });

  it('saves the six rules, 12.5 % as 1250, and shows 12.5 again', async () => {
    await openSettingsTab('قواعد البيع');
    await field('أقصى خصم للكاشير %').fill('12.5');
    await page.getByText('الكاشير يستطيع الإرجاع').click();
    const before = await journalEntries();
    const args = await sentArgs('saveSettings', () => page.getByRole('button', { name: 'حفظ' }).click());
    await expectToast(page, 'تم الحفظ');
    expect(Object.keys(args.values as object)).toEqual(RULE_KEYS);
    expect(args.values).toMatchObject({ cashier_max_discount_bp: '1250', cashier_can_refund: '1' });
    expect(await journalEntries()).toBe(before + 1);

    await openScreen(page, 'البيع');
    await openSettingsTab('قواعد البيع');
    await expect.poll(() => field('أقصى خصم للكاشير %').inputValue()).toBe('12.5');
  });

  it('journals the drawer test and tells that the browser cannot reach a printer', async () => {
    await openSettingsTab('الطابعة والدرج');
    await page.getByText('وضع المتصفح: الوصول للطابعة والدرج متاح فقط').waitFor();
    await page.getByText('فتح الدرج تلقائياً عند الدفع نقداً').click();
    await expect.poll(async () => (await program.bridge('loadDeviceSettings', {})).drawerOnCash).toBe(false);

    const before = await journalEntries();
    const args = await sentArgs('recordDrawerTest', () => page.getByRole('button', { name: 'فتح الدرج', exact: true }).click());
    expect(args).toEqual({ printer: '' });
    await expectToast(page, 'في المتصفح لا يمكن الوصول للطابعة: جرّب من برنامج الحاسوب.');
    expect(await journalEntries()).toBe(before + 1);
  });

  it('lets the owner add a cashier who signs in with her PIN and sells', async () => {
    await program.bridge('saveProduct', { name: MILK.name, barcode: MILK.barcode, price: MILK.price, openingQty: 20 });
    await openSettingsTab('المستخدمون');
    await page.getByRole('button', { name: 'مستخدم', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'مستخدم جديد' });
    await dialog.locator('input[name="name"]').fill(CASHIER.name);
    // An owner's PIN is taken: the refusal keeps the dialog open.
    await dialog.locator('input[name="pin"]').fill(DEFAULT_OWNER.pin);
    await dialog.getByRole('button', { name: 'إضافة' }).click();
    await expectToast(page, 'هذا الرقم السري مستعمل من مستخدم آخر.');
    expect(await dialog.isVisible()).toBe(true);
    await dialog.locator('input[name="pin"]').fill(CASHIER.pin);
    await dialog.getByRole('button', { name: 'إضافة' }).click();
    await expectToast(page, 'تمت إضافة المستخدم');
    await dialog.waitFor({ state: 'detached' });
    const row = page.locator('tr', { hasText: CASHIER.name });
    await expect.poll(() => row.innerText()).toMatch(/كاشير[\s\S]*نشط/);

    await lock();
    await signInWithPad(CASHIER.pin);
    await page.locator('.rail').waitFor();
    await expect.poll(() => page.locator('.user-text strong').innerText()).toBe(CASHIER.name);
    await program.bridge('openSession', { openingCash: 10000 });
    await openScreen(page, 'البيع');
    await page.locator('.pos-tile', { hasText: MILK.name }).waitFor();
    await page.locator('#pos-search').focus();
    await scan(page, MILK.barcode);
    await expect.poll(() => cartLines(page)).toEqual([`${MILK.name} ×1`]);
    await page.keyboard.press('F9');
    const panel = page.getByRole('dialog', { name: 'الدفع' });
    await panel.getByRole('button', { name: 'تأكيد بدون طباعة' }).click();
    await page.locator('.completion').waitFor();
    expect(await page.locator('.completion').innerText()).toMatch(/تمت الفاتورة #1/);
  }, 90_000);

  it('lets the owner suspend her, after which her PIN no longer signs in', async () => {
    await lock();
    await signInWithPad(DEFAULT_OWNER.pin);
    await page.locator('.rail').waitFor();
    await openSettingsTab('المستخدمون');
    const row = page.locator('tr', { hasText: CASHIER.name });
    // The owner's own row has no suspend button.
    expect(await page.locator('tr', { hasText: DEFAULT_OWNER.ownerName }).getByRole('button', { name: 'إيقاف' }).count()).toBe(0);
    await row.getByRole('button', { name: 'إيقاف' }).click();
    await expect.poll(() => row.innerText()).toMatch(/موقوف/);

    await lock();
    await signInWithPad(CASHIER.pin);
    await page.getByText('رقم سري غير صحيح').waitFor();
    expect(await page.locator('.rail').count()).toBe(0);
    await signInWithPad(DEFAULT_OWNER.pin);
    await page.locator('.rail').waitFor();
  });

  it('takes screenshots of every tab at both till sizes', async () => {
    for (const size of [
      { width: 1366, height: 768 },
      { width: 1024, height: 640 },
    ]) {
      await page.setViewportSize(size);
      for (const [index, label] of TABS.entries()) {
        await openSettingsTab(label);
        await page.waitForTimeout(300);
        await page.screenshot({ path: path.join(SHOTS_DIR, `settings-${index + 1}-${size.width}x${size.height}.png`) });
      }
    }
    await page.setViewportSize({ width: 1366, height: 768 });
  }, 90_000);

  it('downloads a backup, restores it from the tab and lists the copy made before restoring', async () => {
    await openSettingsTab('الحماية والنسخ');
    await page.getByRole('button', { name: 'فحص السجل الآن' }).click();
    await expect.poll(() => page.getByTestId('journal-result').innerText()).toMatch(/^✓ السجل سليم \(\d+ عملية\)$/);

    const downloading = page.waitForEvent('download');
    await page.getByRole('button', { name: 'تنزيل نسخة الآن' }).click();
    const download = await downloading;
    mkdirSync(RESULTS_DIR, { recursive: true });
    const file = path.join(RESULTS_DIR, `settings-${download.suggestedFilename()}`);
    await download.saveAs(file);
    expect(readFileSync(file).subarray(0, 6).toString('latin1')).toBe('QLPOS1');

    const card = page.locator('.card', { hasText: 'استرجاع نسخة' });
    await card.locator('input[type="file"]').setInputFiles(file);
    await card.getByPlaceholder('كلمة سر الاسترجاع').fill(DEFAULT_OWNER.recoveryPassword);
    await card.getByRole('button', { name: 'استرجاع', exact: true }).click();
    await page.locator('.modal.confirm').getByRole('button', { name: 'متابعة' }).click();
    await page.locator('.lock').waitFor({ timeout: 60000 });
    await signInWithPad(DEFAULT_OWNER.pin);
    await page.locator('.rail').waitFor();

    await openSettingsTab('الحماية والنسخ');
    const before = page.locator('.chips .chip', { hasText: /^before-restore-/ });
    await before.first().waitFor();
    const label = await before.first().innerText();
    const stored = page.waitForEvent('download');
    await before.first().click();
    expect((await stored).suggestedFilename()).toBe(`backup-${label}.qlpos`);
  }, 120_000);
});
