// A touch till without a keyboard: the on-screen keyboard opens on a touched field and types into
// it, gets a PIN pad for PINs, stays closed on the payment panel's amounts, lets a scanner through,
// and steps aside for a real keyboard; the counter makes room for it.

import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startApp, stopApp, type AppUnderTest } from './support/app';
import { BREAD, cartLines, MILK, scan } from './support/counter';
import type { RunningProgram } from './support/program';
import { openScreen, setUpShop } from './support/shop';

let program: RunningProgram;
let app: AppUnderTest;
let page: Page;

const keyboard = () => page.locator('.osk');
const key = (token: string) => page.locator(`.osk [data-key="${token}"]`);
const tapKeys = async (tokens: string[]) => {
  for (const token of tokens) await key(token).tap();
};
const preview = () => page.getByTestId('osk-preview').innerText();
const searchField = () => page.locator('#pos-search');
const setupField = (label: string) => page.locator('label.field', { hasText: label }).locator('input');

async function shot(name: string): Promise<string> {
  const file = path.join(tmpdir(), `keyboard-${name}.png`);
  await page.screenshot({ path: file });
  return file;
}

beforeAll(async () => {
  app = await startApp({ context: { hasTouch: true } });
  ({ program, page } = app);
});

afterAll(() => stopApp(app));

describe('the on-screen keyboard on a touch till', () => {
  it('gives a PIN field a pad with blank corners, bullets, and stops at its 8 digits', async () => {
    const pin = setupField('الرقم السري (للدخول)');
    await pin.tap();
    await keyboard().waitFor();
    expect(await keyboard().getAttribute('data-num')).toBe('pin');
    // No "," and no "00", and no way to the letters.
    expect(await page.locator('.osk .osk-key.is-blank').count()).toBe(2);
    expect(await page.locator('.osk-tool').count()).toBe(0);
    await tapKeys([...'1234567890']);
    await expect.poll(() => pin.inputValue()).toBe('12345678');
    expect(await preview()).toBe('••••••••');

    // Touching the name field moves the keyboard there, with the Arabic letters.
    await setupField('اسم المالك').tap();
    await expect.poll(() => keyboard().getAttribute('data-layout')).toBe('ar');
    await page.locator('.osk-hide').tap();
    await keyboard().waitFor({ state: 'detached' });

    await setUpShop(page);
    await program.bridge('saveProduct', { name: MILK.name, barcode: MILK.barcode, price: MILK.price, openingQty: 20 });
    await program.bridge('saveProduct', { name: BREAD.name, barcode: BREAD.barcode, price: BREAD.price, openingQty: 20 });
    await program.bridge('openSession', { openingCash: 10000 });
    await openScreen(page, 'البيع');
  });

  it('types into the counter search as the screen sees it, with the counter made compact', async () => {
    await page.locator('.pos-tile', { hasText: MILK.name }).waitFor();
    await searchField().tap();
    await keyboard().waitFor();
    expect(await keyboard().getAttribute('data-layout')).toBe('ar');
    // The counter keeps only what selling needs.
    await page.locator('.ticket-keys').waitFor({ state: 'hidden' });
    await page.locator('.pos-chips').waitFor({ state: 'hidden' });

    await tapKeys(['ح', 'ل', 'ي', 'ب']);
    await expect.poll(() => searchField().inputValue()).toBe('حليب');
    // The grid follows the typed text: the screen's state got every key.
    await page.locator('.pos-tile', { hasText: BREAD.name }).waitFor({ state: 'detached' });
    expect(await page.locator('.pos-tile', { hasText: MILK.name }).count()).toBe(1);
    // The field keeps the focus through the taps.
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('pos-search');
    console.log(await shot('counter-1366x768'));

    await page.setViewportSize({ width: 1024, height: 640 });
    await page.waitForTimeout(250);
    console.log(await shot('counter-1024x640'));
    await page.setViewportSize({ width: 1366, height: 768 });
  });

  it('shifts one French letter, then locks capitals with a double shift', async () => {
    await searchField().fill('');
    await page.locator('.osk-tool', { hasText: 'Français' }).tap();
    await expect.poll(() => keyboard().getAttribute('data-layout')).toBe('fr');
    await key('{shift}').tap();
    await tapKeys(['B', 'o']);
    await key('{shift}').tap();
    await key('{shift}').tap();
    expect(await keyboard().getAttribute('data-shift')).toBe('caps');
    expect(await key('{shift}').innerText()).toBe('⇪');
    await tapKeys(['N', 'J']);
    await expect.poll(() => searchField().inputValue()).toBe('BoNJ');
    // The last key pressed is lit only a moment after the finger lifts.
    await page.locator('.osk-key.is-pressed').waitFor({ state: 'detached' });
    console.log(await shot('counter-french-caps'));

    // Holding backspace repeats it until the finger lifts.
    await searchField().fill('x'.repeat(60));
    const cdp = await page.context().newCDPSession(page);
    const box = (await key('{bksp}').boundingBox())!;
    const point = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
    await expect.poll(() => searchField().inputValue().then((v) => v.length), { interval: 20 }).toBeLessThanOrEqual(50);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const left = await searchField().inputValue();
    await page.waitForTimeout(300);
    expect(await searchField().inputValue()).toBe(left);
    expect(left.length).toBeGreaterThan(0);
    // Back to Arabic for what follows, and the choice is kept for this machine.
    await page.locator('.osk-tool', { hasText: 'عربي' }).tap();
    await searchField().fill('');
  });

  it('stays open through a scanner burst', async () => {
    await scan(page, MILK.barcode);
    await expect.poll(() => cartLines(page)).toEqual([`${MILK.name} ×1`]);
    // Well past the time a typed key would have closed it.
    await page.waitForTimeout(600);
    expect(await keyboard().count()).toBe(1);
  });

  it('closes after one key of a real keyboard, and opens again at the next touch only', async () => {
    await page.keyboard.press('x');
    await keyboard().waitFor({ state: 'detached', timeout: 5000 });
    // Focus given back by the program does not bring it back.
    await page.evaluate(() => (document.getElementById('pos-search') as HTMLInputElement).focus());
    await page.waitForTimeout(300);
    expect(await keyboard().count()).toBe(0);
    await searchField().tap();
    await keyboard().waitFor();
    await searchField().fill('');
  });

  it('leaves the payment amounts to their own keypad, and takes the phone with the telephone pad', async () => {
    await page.locator('.pos-pay').tap();
    const panel = page.getByRole('dialog', { name: 'الدفع' });
    await panel.waitFor();
    await keyboard().waitFor({ state: 'detached' });

    await panel.locator('input[data-osk="inline"]').first().tap();
    await page.waitForTimeout(300);
    expect(await keyboard().count()).toBe(0);

    await panel.locator('input[data-osk="tel"]').tap();
    await keyboard().waitFor();
    expect(await keyboard().getAttribute('data-num')).toBe('tel');
    // The dialog stays above the keyboard.
    const dialogBottom = await panel.evaluate((d) => d.getBoundingClientRect().bottom);
    const keyboardTop = await keyboard().evaluate((k) => k.getBoundingClientRect().top);
    expect(dialogBottom).toBeLessThanOrEqual(keyboardTop + 1);
    console.log(await shot('payment-phone'));

    await panel.locator('input[data-osk="inline"]').first().tap();
    await keyboard().waitFor({ state: 'detached' });
    await panel.getByRole('button', { name: 'إغلاق' }).tap();
  });

  it('goes away when the till locks, leaving the PIN pad clear', async () => {
    await searchField().tap();
    await keyboard().waitFor();
    await page.getByRole('button', { name: 'قفل' }).tap();
    await page.locator('.lock .pin-keys').waitFor();
    await keyboard().waitFor({ state: 'detached' });
    expect(app.pageErrors).toEqual([]);
  });
});
