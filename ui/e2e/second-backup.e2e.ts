// The second backup place from the security tab: a refused path, the folder chosen, a downloaded
// backup copied there, and the warning once the stick is pulled out. Screenshots go to
// /tmp/second-backup-shots.

import { existsSync, mkdirSync, mkdtempSync, readFileSync, renameSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchBrowser, openApp } from './support/browser';
import { startProgram, type RunningProgram } from './support/program';
import { expectToast, openScreen, setUpShop } from './support/shop';

const SHOTS_DIR = process.env.SECOND_BACKUP_SHOTS ?? '/tmp/second-backup-shots';

let program: RunningProgram;
let browser: Browser;
let page: Page;
const stick = path.join(mkdtempSync(path.join(tmpdir(), 'qasirola-stick-')), 'usb');

beforeAll(async () => {
  mkdirSync(stick, { recursive: true });
  mkdirSync(SHOTS_DIR, { recursive: true });
  program = await startProgram();
  browser = await launchBrowser();
  page = (await openApp(browser, program)).page;
  await setUpShop(page);
}, 120_000);

afterAll(async () => {
  await browser?.close();
  if (program) expect(await program.stop()).toBe(0);
});

describe('the second backup place', () => {
  it('is chosen on the security tab, receives a downloaded backup and warns when it is gone', async () => {
    await openScreen(page, 'الإعدادات');
    await page.getByRole('tab', { name: 'الحماية والنسخ' }).click();
    const card = page.getByTestId('second-place');
    const folder = card.locator('input[name="second_backup_folder"]');
    const save = card.getByRole('button', { name: 'حفظ المكان' });

    await folder.fill('media/usb');
    await save.click();
    await expectToast(page, 'اكتب المسار الكامل للمجلد، من جذر القرص.');

    await folder.fill(stick);
    await save.click();
    await expectToast(page, 'تم حفظ المكان الثاني');
    // A new shop has no daily backup yet: nothing has reached the place.
    await card.locator('[data-code="never"]').waitFor();
    await card.scrollIntoViewIfNeeded();
    await page.screenshot({ path: path.join(SHOTS_DIR, 'second-place-1-chosen.png') });

    const downloading = page.waitForEvent('download');
    await page.getByRole('button', { name: 'تنزيل نسخة الآن' }).click();
    const name = (await downloading).suggestedFilename();
    await expect.poll(() => card.locator('.form-error').count()).toBe(0);
    await expect.poll(() => card.getByTestId('second-place-last').innerText()).not.toContain('—');
    const copies = await program.bridge('secondBackupPlace', {});
    expect(copies.folder).toBe(stick);
    const copied = path.join(stick, copies.lastCopyName!);
    expect(existsSync(copied)).toBe(true);
    expect(readFileSync(copied).subarray(0, 6).toString('latin1')).toBe('QLPOS1');
    expect(name).toMatch(/\.qlpos$/);
    await card.scrollIntoViewIfNeeded();
    await page.screenshot({ path: path.join(SHOTS_DIR, 'second-place-2-copied.png') });

    // The stick is pulled out: the download still works, the card warns.
    renameSync(stick, `${stick}-away`);
    const again = page.waitForEvent('download');
    await page.getByRole('button', { name: 'تنزيل نسخة الآن' }).click();
    await again;
    await card.locator('[data-code="missing"]').waitFor();
    await card.scrollIntoViewIfNeeded();
    await page.screenshot({ path: path.join(SHOTS_DIR, 'second-place-3-missing.png') });

    await card.getByRole('button', { name: 'إلغاء المكان' }).click();
    await expectToast(page, 'تم إلغاء المكان الثاني');
    expect((await program.bridge('secondBackupPlace', {})).folder).toBe('');
  }, 120_000);
});
