// The link with the online store through the real program and the stand-in platform: the till is
// paired from the settings' link tab with a code the platform gives, a sale at the counter reaches
// the platform's stock, and a delivery order sent from the counter shows in its tab with the
// platform's order number, and an order delivered by the website comes in as a sale that is then
// collected in cash from the delivery company, and an expense sent from the messaging channel with a
// photo of its receipt lands in the cash book with the photo as its proof. Screenshots go to
// /tmp/qasirola-sync.

import { mkdirSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startApp, stopApp, type AppUnderTest } from './support/app';
import { cartLines, prepareShop, scan } from './support/counter';
import { startPlatform, type RunningPlatform } from './support/platform';
import type { RunningProgram } from './support/program';
import { expectToast, openScreen } from './support/shop';

const SCREENSHOTS = '/tmp/qasirola-sync';

interface PlatformState {
  products: { id: number; name: string; barcode: string | null; colors: unknown[]; sizes: unknown[] }[];
  stock: { item: string; id: number; stock_quantity: number }[];
  orders: { id: string; order_id: number }[];
}

let platform: RunningPlatform;
let program: RunningProgram;
let app: AppUnderTest;
let page: Page;

async function shot(name: string): Promise<void> {
  mkdirSync(SCREENSHOTS, { recursive: true });
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'));
  await page.screenshot({ path: `${SCREENSHOTS}/${name}.png` });
}

async function platformStock(productId: number): Promise<number | undefined> {
  const state = await platform.admin<PlatformState>('GET', 'state');
  return state.stock.find((s) => s.item === 'product' && s.id === productId)?.stock_quantity;
}

// A small photo of a receipt, as the platform relays it.
const RECEIPT_PHOTO =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAGAAAABAEAIAAAA6xjkaAAABNklEQVR42u3csW3DQAwF0DPAXVJIKwReU1kiGSEreJM0LtxIl0Ib8BeCgfcmUCGQ/Dzpbs/n43G/D2ipsR7b/L76MXhXNddjGz9XPwbvqua6b0MFoqnmcmxTBaJJBSJyzkBeIJpufx+/r8+6+jF4VzXFeAJiPBFDNJGzhalANNVYVCD6xHgiWhgRQzQRMZ5IzXW3SKSthiGagBZGpOaihdGnAhER44n4nIPImcK0MJq0MCLOwoioQERqLmYg+nwPRKSGw1QCNtFEaq77lxZGlxhPxBBNxB6ISA33AxFQgYiI8UT8lUFEBSIixhNxFkZECyNS0/1ABJyFETFEE6lhE01ACyPiLIyIGE/Ev/FE7IGIuFyBiCGaiBhPxCaayNnCVCCaxHgizsKIuB+IiBZGxBBNRIwn8g+mYubh/Jv1NwAAAABJRU5ErkJggg==';

const pill = () => page.locator('.topbar .status-pills button[title="مزامنة الآن"]');

beforeAll(async () => {
  platform = await startPlatform();
  // The platform has the messaging accountant on for this store from the start.
  await platform.admin('POST', 'wa-bot', { on: true });
  app = await startApp({
    prepare: async (started) => {
      await prepareShop(started);
      await started.bridge('openSession', { openingCash: 10000 });
    },
  });
  ({ program, page } = app);
  await page.locator('.rail').waitFor();
});

afterAll(async () => {
  await stopApp(app);
  await platform?.stop();
});

describe('the link with the online store', () => {
  let sold: PlatformState['products'][number];

  it('pairs the till from the link tab with a code from the platform', async () => {
    expect(await pill().innerText()).toContain('محلي فقط');
    await openScreen(page, 'الإعدادات');
    await page.getByRole('tab', { name: 'الربط مع المنصة' }).click();
    const form = page.locator('form.pairing-form');
    await form.locator('input[name="address"]').fill(platform.baseUrl);
    const { code } = await platform.admin<{ code: string }>('POST', 'pairing-code');
    await form.locator('input[name="code"]').fill(code);
    await form.getByRole('button', { name: 'ربط الجهاز' }).click();
    await expectToast(page, 'تم ربط الجهاز بمتجرك');
    await expect.poll(() => pill().innerText()).toContain('متزامن');
    await shot('sync-tab-paired');

    // The first pass brought the platform's catalogue.
    const state = await platform.admin<PlatformState>('GET', 'state');
    sold = state.products.find((p) => p.barcode && p.colors.length === 0 && p.sizes.length === 0)!;
    const local = await program.bridge('listProducts', { search: sold.barcode! });
    expect(local.map((p) => p.name)).toContain(sold.name);
  });

  it('sells a platform product at the counter and the platform\'s stock follows', async () => {
    const before = await platformStock(sold.id);
    await openScreen(page, 'البيع');
    await page.locator('#pos-search').waitFor();
    await scan(page, sold.barcode!);
    await expect.poll(() => cartLines(page)).toEqual([`${sold.name} ×1`]);
    await page.locator('.pos-pay').click();
    const panel = page.getByRole('dialog', { name: 'الدفع' });
    await panel.getByRole('button', { name: 'تأكيد بدون طباعة' }).click();
    await page.locator('.completion').waitFor().catch(() => undefined);
    await expect.poll(() => platformStock(sold.id)).toBe(before! - 1);
    await expect.poll(() => pill().innerText()).toContain('متزامن');
    await shot('counter-after-sale');
  });

  it('sends a delivery order from the counter and shows it with the platform\'s number', async () => {
    await page.keyboard.press('Escape');
    await openScreen(page, 'البيع');
    await scan(page, sold.barcode!);
    await expect.poll(() => cartLines(page)).toEqual([`${sold.name} ×1`]);
    await page.getByRole('button', { name: 'توصيل' }).click();
    const dialog = page.getByRole('dialog', { name: 'طلب توصيل عبر المنصة' });
    await dialog.locator('label.field', { hasText: 'اسم الزبون' }).locator('input').fill('سعاد');
    await dialog.locator('label.field', { hasText: 'الهاتف' }).locator('input').fill('06 12-34.56');
    await shot('delivery-dialog');
    await dialog.getByRole('button', { name: 'إرسال للمنصة' }).click();
    await expectToast(page, 'تم تسجيل طلب التوصيل وسيُرسل للمنصة');
    expect(await cartLines(page)).toEqual([]);

    await expect.poll(async () => (await platform.admin<PlatformState>('GET', 'state')).orders.length).toBe(1);
    const [order] = (await platform.admin<PlatformState>('GET', 'state')).orders;
    await expect.poll(async () => (await program.bridge('listDeliveryOrders', {}))[0]?.state).toBe('done');

    await openScreen(page, 'المبيعات');
    await page.getByRole('tab', { name: 'طلبات أُرسلت للمنصة' }).click();
    const row = page.locator('.delivery-orders-table tbody tr').first();
    await expect.poll(() => row.innerText()).toContain(`طلب المنصة #${order!.order_id}`);
    expect(await row.innerText()).toContain('سعاد');
    await shot('delivery-orders-tab');
  });

  it('imports an order the website delivered and collects it in cash into the drawer', async () => {
    // The owner sees the full summary, with what the drawer should hold.
    const expectedCash = async () => {
      const summary = await program.bridge('sessionSummary', {});
      return summary && 'expectedCash' in summary ? summary.expectedCash : undefined;
    };
    const before = await expectedCash();
    await platform.admin('POST', 'online-orders', {
      items: [{ product_id: sold.id, quantity: 2 }],
      delivery_price: 30,
      payment: 'cod',
      customer_name: 'سعيد',
      customer_phone: '0612345678',
      city: 'الرباط',
    });
    await pill().click();
    await expectToast(page, '🚚 1 طلب موقع مسلَّم أُضيف للمبيعات');
    const [order] = await program.bridge('listOnlineOrders', { state: 'due' });
    expect(order).toMatchObject({ customer_name: 'سعيد', city: 'الرباط', items: 2, balance: order!.total });

    await openScreen(page, 'طلبات الموقع');
    const row = page.locator('.online-orders-table tbody tr').first();
    await expect.poll(() => row.innerText()).toContain(`#${order!.remote_order_id}`);
    expect(await row.innerText()).toContain('عند شركة التوصيل');
    await row.click();
    await page.getByRole('button', { name: /تحصيل \(1\)/ }).click();
    const dialog = page.getByRole('dialog', { name: 'تحصيل من شركة التوصيل' });
    await shot('online-settle-dialog');
    await dialog.getByRole('button', { name: 'تأكيد' }).click();
    await expectToast(page, 'تم تسجيل التحصيل');
    await expect.poll(expectedCash).toBe(before! + order!.total);
    await page.getByRole('tab', { name: 'محصلة', exact: true }).click();
    await expect.poll(() => row.innerText()).toContain('محصل');
    await shot('online-orders-settled');
  });

  it('records an expense sent from the messaging channel, with the photo of its receipt', async () => {
    await platform.admin('POST', 'commands', {
      id: 'wa-e2e-expense',
      kind: 'expense',
      from: '212612345678',
      payload: { by: 'سعيد', amount: 45000, category: 'كهرباء وماء', reason: 'فاتورة الضو' },
      proof: { data_url: RECEIPT_PHOTO, width: 96, height: 64 },
    });
    await pill().click();
    await expectToast(page, '📱 تم تطبيق 1 عملية من واتساب');
    const remote = await platform.admin<{ results: Record<string, { status: string }> }>('GET', 'remote');
    expect(remote.results['wa-e2e-expense']).toMatchObject({ status: 'applied' });

    await openScreen(page, 'الصندوق');
    await page.getByRole('tab', { name: '📒 دفتر الصندوق' }).click();
    const row = page.locator('tr', { hasText: 'فاتورة الضو' });
    await expect.poll(() => row.innerText()).toContain('📱 واتساب');
    expect(await row.innerText()).toContain('450,00 DH');
    expect(await row.innerText()).toContain('📎 1');
    await shot('whatsapp-expense-in-cash-book');
    await row.click();
    const dialog = page.getByRole('dialog', { name: /مصروف/ });
    await expect.poll(() => dialog.innerText()).toContain('📱');
    await expect.poll(() => dialog.locator('img').count()).toBe(1);
    await shot('whatsapp-expense-proof');
  });
});
