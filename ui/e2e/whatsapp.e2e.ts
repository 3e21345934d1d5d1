// The messaging accountant's screen through the real program and the stand-in platform: an unpaired
// till shows what the service does and nothing more; once paired, the shop's number is linked by QR
// code, an allowed number is added and removed, and the commands the platform received are listed.
// Screenshots go to /tmp/qasirola-whatsapp.

import { mkdirSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { startApp, stopApp, type AppUnderTest } from './support/app';
import { prepareShop } from './support/counter';
import { startPlatform, type RunningPlatform } from './support/platform';
import type { RunningProgram } from './support/program';
import { openScreen } from './support/shop';

const SCREENSHOTS = '/tmp/qasirola-whatsapp';

let platform: RunningPlatform;
let program: RunningProgram;
let app: AppUnderTest;
let page: Page;

/** `shown`: the part of the screen to scroll into view first. */
async function shot(name: string, shown?: Locator): Promise<void> {
  mkdirSync(SCREENSHOTS, { recursive: true });
  await shown?.scrollIntoViewIfNeeded();
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'));
  await page.screenshot({ path: `${SCREENSHOTS}/${name}.png` });
}

const connection = () => page.locator('.wa-card', { hasText: 'رقم البرنامج على واتساب' });
const contacts = () => page.locator('.wa-card', { hasText: 'الأرقام المسموح لها' });

beforeAll(async () => {
  platform = await startPlatform();
  app = await startApp({ prepare: (started) => prepareShop(started) });
  ({ program, page } = app);
  await page.locator('.rail').waitFor();
});

afterAll(async () => {
  await stopApp(app);
  await platform?.stop();
});

describe('the messaging accountant', () => {
  it('shows only the presentation on a till that is not paired', async () => {
    await openScreen(page, 'واتساب');
    await expect.poll(() => page.locator('.page-title').innerText()).toBe('المحاسب عبر واتساب');
    await page.getByText('محاسب محلك فجيبك: سيّر الصندوق، الفواتير والسلعة من واتساب').waitFor();
    expect(await page.locator('.wa-feature').count()).toBe(6);
    await expect.poll(() => page.locator('.wa-chat .wa-bubble').count()).toBe(6);
    await page.getByRole('tab', { name: '📄 فاتورة' }).click();
    await page.getByText('FAC-2026-0012.html').waitFor();
    await expect.poll(() => page.getByText('جاري التحميل…').count()).toBe(0);
    expect(await page.locator('.wa-card').count()).toBe(0);
    expect(await page.getByRole('alert').count()).toBe(0);
    await shot('unpaired');
  });

  it('links the shop\'s number by QR code once the till is paired', async () => {
    const { code } = await platform.admin<{ code: string }>('POST', 'pairing-code');
    await program.bridge('pairDevice', { address: platform.baseUrl, code, deviceName: 'Caisse 1' });
    await page.getByRole('button', { name: 'تحديث' }).click();
    await connection().waitFor();
    expect(await connection().innerText()).toContain('نقاط AI: 120');
    expect(await connection().innerText()).toContain('رسائل اليوم: 3/200');
    expect(await contacts().innerText()).toContain('زيد رقمك ورقم المسير باش تبداو.');

    await connection().getByRole('button', { name: 'ربط رقم واتساب (QR)' }).click();
    const qr = connection().locator('.wa-qr img');
    await qr.waitFor();
    expect(await qr.evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth > 0)).toBe(true);
    await shot('qr', qr);
    // The platform says "connected" at the second poll, three seconds apart.
    await connection().getByText('✅ تم ربط واتساب').waitFor({ timeout: 20_000 });
    expect(await qr.count()).toBe(0);
    await expect.poll(() => connection().innerText()).toContain('+212600112233');
    expect(await connection().innerText()).toContain('متصل');
    await shot('connected', connection());
  });

  it('adds an allowed number, refuses a bad one with the platform\'s message, and removes it', async () => {
    const add = contacts().getByRole('button', { name: 'إضافة' });
    expect(await add.isDisabled()).toBe(true);
    await contacts().getByPlaceholder('06XXXXXXXX').fill('1234567');
    await contacts().getByPlaceholder('الاسم').fill('سعيد');
    await add.click();
    await contacts().getByRole('alert').getByText('رقم غير صالح').waitFor();

    await contacts().getByPlaceholder('06XXXXXXXX').fill('06 12 34 56 78');
    await contacts().getByRole('combobox').selectOption('owner');
    await add.click();
    const row = contacts().locator('.wa-contact');
    await expect.poll(() => row.count()).toBe(1);
    expect(await row.innerText()).toContain('+0612345678');
    expect(await row.innerText()).toContain('سعيد');
    expect(await row.innerText()).toContain('المالك');
    expect(await contacts().getByPlaceholder('06XXXXXXXX').inputValue()).toBe('');
    await shot('contact-added', contacts());

    await row.getByRole('button', { name: 'حذف' }).click();
    await expect.poll(() => row.count()).toBe(0);
    await contacts().getByText('زيد رقمك ورقم المسير باش تبداو.').waitFor();
  });

  it('lists the commands received by message', async () => {
    await platform.admin('POST', 'wa/recent', {
      rows: [
        { created_at: '2026-12-14T09:15:00Z', kind: 'expense', status: 'applied',
          payload: { amount: 45000, category: 'كهرباء وماء', by: 'سعيد' } },
        { created_at: '2026-12-14T10:40:00Z', kind: 'cash_out', status: 'failed',
          result: 'الصندوق مسدود فالمحل: افتحه ثم أعد الطلب.', payload: { amount: 20000, reason: 'فكة', by: '+212600000001' } },
        { created_at: '2026-12-14T11:05:00Z', kind: 'product', status: 'queued', payload: { name: 'Huile Argan', by: 'سعيد' } },
      ],
    });
    await page.getByRole('button', { name: 'تحديث' }).click();
    const rows = page.locator('.wa-recent tbody tr');
    await expect.poll(() => rows.count()).toBe(3);
    const texts = await rows.allInnerTexts();
    expect(texts[0]).toContain('منتج Huile Argan');
    expect(texts[0]).toContain('كتسنى المزامنة');
    expect(texts[1]).toContain('إخراج 200,00 DH');
    expect(texts[1]).toContain('الصندوق مسدود فالمحل: افتحه ثم أعد الطلب.');
    expect(texts[2]).toContain('مصروف 450,00 DH');
    expect(texts[2]).toContain('كهرباء وماء');
    expect(texts[2]).toContain('تطبقت');
    await shot('recent', page.locator('.wa-recent'));
  });
});
