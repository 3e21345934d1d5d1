// Markup typed where a shop keeps text, and the checks that it shows as typed and never runs. An
// image whose load fails calls alert(), which no page may ever show; a script sets a flag on the
// top window, which must stay unset (a page written into a frame of the till reaches it there).

import { expect } from 'vitest';
import type { Browser, Page } from 'playwright-core';

export const MARKUP = `<b>"'&<img src=x onerror=alert(1)><script>top.hostileRan=1</script>`;

/** For the few texts kept to 60 characters. */
export const SHORT_MARKUP = `<b>&<img src=x onerror=alert(1)>`;

export const typed = (label: string, markup = MARKUP) => `${label} ${markup}`;

/** The messages of every dialog a watched page opened. */
export const alerts: string[] = [];

export function watchDialogs(page: Page): void {
  page.on('dialog', (dialog) => {
    alerts.push(dialog.message());
    void dialog.dismiss();
  });
}

/** The page breaks none of the rules: nothing ran, no image of the markup exists. */
export async function expectInert(target: Page): Promise<void> {
  expect(alerts).toEqual([]);
  expect(await target.evaluate(() => (window as { hostileRan?: unknown }).hostileRan)).toBeUndefined();
  expect(await target.locator('img[src="x"]').count()).toBe(0);
}

/** Every text shows somewhere on the page (polled: screens load what they show). */
export async function expectShown(page: Page, texts: readonly string[], scope = 'body'): Promise<void> {
  for (const text of texts) {
    await expect.poll(() => page.locator(scope).first().innerText()).toContain(text);
  }
}

/** A printed page, opened on its own: every text shows as typed and nothing of it runs. */
export async function printsAsTyped(browser: Browser, html: string, texts: readonly string[]): Promise<void> {
  const sheet = await browser.newPage();
  watchDialogs(sheet);
  try {
    await sheet.setContent(html, { waitUntil: 'load' });
    const shown = await sheet.locator('body').innerText();
    for (const text of texts) expect(shown).toContain(text);
    await expectInert(sheet);
  } finally {
    await sheet.close();
  }
}
