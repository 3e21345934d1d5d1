// Markup in the texts that come and go with the online store, through the real program and the
// stand-in platform: the platform's product, colour, category and cities, the delivery order typed
// at the counter, the website order imported as a sale, the messaging contacts and commands, and the
// till's own name. Each shows as typed on its screens and pages, reaches the platform as typed, and
// never runs (see support/hostile).

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { startApp, stopApp, type AppUnderTest } from './support/app';
import { cartLines, prepareShop } from './support/counter';
import { expectInert, expectShown, printsAsTyped, SHORT_MARKUP, typed, watchDialogs } from './support/hostile';
import { startPlatform, type RunningPlatform } from './support/platform';
import type { RunningProgram } from './support/program';
import { expectToast, openScreen } from './support/shop';

const TEXT = {
  product: typed('منتج المنصة'),
  color: typed('لون'),
  category: typed('صنف المنصة'),
  city: typed('مدينة'),
  device: typed('Caisse'),
  deliveryCustomer: typed('زبون التوصيل'),
  deliveryAddress: typed('عنوان'),
  deliveryNote: typed('ملاحظة'),
  webCustomer: typed('زبون الموقع'),
  webCity: typed('الرباط'),
  webAddress: typed('عنوان الموقع'),
  contact: typed('سعيد', SHORT_MARKUP),
  commandName: typed('Huile'),
  commandReason: typed('فكة'),
  commandResult: typed('مرفوض'),
  commandBy: typed('المسير', SHORT_MARKUP),
};
const PLATFORM_ITEM = `${TEXT.product} · ${TEXT.color}`;

interface CreatedProduct {
  id: number;
  colors: { id: number; name: string }[];
}

interface PlatformOrders {
  orders: { payload: { customer_name: string; address: string | null; note: string | null } }[];
}

let platform: RunningPlatform;
let program: RunningProgram;
let app: AppUnderTest;
let page: Page;
let browser: Browser;
let created: CreatedProduct;

const field = (scope: Locator, label: string) =>
  scope.locator('label.field', { hasText: label }).locator('input, textarea').first();

beforeAll(async () => {
  platform = await startPlatform();
  created = await platform.admin<CreatedProduct>('POST', 'products', {
    name: TEXT.product,
    barcode: '6111000007777',
    price: 50,
    category: TEXT.category,
    stock_quantity: 20,
    colors: [{ name: TEXT.color, stock_quantity: 10 }],
  });
  await platform.admin('POST', 'cities', { cities: [{ id: 7, name: TEXT.city, price: 25 }], default_city_id: 7 });
  app = await startApp({
    prepare: async (started) => {
      await prepareShop(started);
      await started.bridge('openSession', { openingCash: 10000 });
      const { code } = await platform.admin<{ code: string }>('POST', 'pairing-code');
      await started.bridge('pairDevice', { address: platform.baseUrl, code, deviceName: TEXT.device });
    },
  });
  ({ program, page, browser } = app);
  watchDialogs(page);
  await page.locator('.rail').waitFor();
  // The first pass after pairing brings the platform's catalogue.
  for (let waited = 0; (await program.bridge('listProducts', { search: '6111000007777' })).length === 0; waited += 200) {
    if (waited > 20_000) throw new Error("the platform's product never arrived");
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
});

afterAll(async () => {
  await stopApp(app);
  await platform?.stop();
});

describe('markup in the texts shared with the online store', () => {
  it("shows the platform's product, colour and category as typed at the counter", async () => {
    await openScreen(page, 'البيع');
    await expectShown(page, [TEXT.product, TEXT.category]);
    await page.locator('.pos-tile', { hasText: TEXT.product }).click();
    await expectShown(page, [TEXT.color], '.picker');
    await page.locator('.picker-option', { hasText: TEXT.color }).click();
    await page.locator('.picker-add').click();
    await expect.poll(() => cartLines(page)).toEqual([`${PLATFORM_ITEM} ×1`]);
    await expectInert(page);
  });

  it('sends a delivery order typed with markup, which reaches the platform and its tab as typed', async () => {
    await page.getByRole('button', { name: 'توصيل' }).click();
    const dialog = page.getByRole('dialog', { name: 'طلب توصيل عبر المنصة' });
    await expectShown(page, [TEXT.city], '.delivery-cities');
    await dialog.locator('.delivery-cities button', { hasText: TEXT.city }).click();
    await field(dialog, 'اسم الزبون').fill(TEXT.deliveryCustomer);
    await field(dialog, 'الهاتف').fill('0612345678');
    await field(dialog, 'العنوان').fill(TEXT.deliveryAddress);
    await field(dialog, 'ملاحظة للتوصيل').fill(TEXT.deliveryNote);
    await expectInert(page);
    await dialog.getByRole('button', { name: 'إرسال للمنصة' }).click();
    await expectToast(page, 'تم تسجيل طلب التوصيل وسيُرسل للمنصة');

    await expect.poll(async () => (await platform.admin<PlatformOrders>('GET', 'state')).orders.length).toBe(1);
    const [order] = (await platform.admin<PlatformOrders>('GET', 'state')).orders;
    expect(order!.payload).toMatchObject({
      customer_name: TEXT.deliveryCustomer,
      address: TEXT.deliveryAddress,
      note: TEXT.deliveryNote,
    });

    await openScreen(page, 'المبيعات');
    await page.getByRole('tab', { name: 'طلبات أُرسلت للمنصة' }).click();
    await expectShown(page, [TEXT.deliveryCustomer], '.delivery-orders-table');
    await expectInert(page);
  });

  it('imports a website order with markup and shows it as typed on its screens and receipt', async () => {
    await platform.admin('POST', 'online-orders', {
      items: [{ product_id: created.id, color_variant_id: created.colors[0]!.id, quantity: 1 }],
      delivery_price: 30,
      payment: 'cod',
      customer_name: TEXT.webCustomer,
      customer_phone: '0612345678',
      city: TEXT.webCity,
      address: TEXT.webAddress,
    });
    await program.bridge('syncNow', {});
    await expect.poll(async () => (await program.bridge('listOnlineOrders', { state: 'all' })).length).toBe(1);
    const [order] = await program.bridge('listOnlineOrders', { state: 'all' });
    expect(order).toMatchObject({ customer_name: TEXT.webCustomer, city: TEXT.webCity, address: TEXT.webAddress });

    await openScreen(page, 'طلبات الموقع');
    await expectShown(page, [TEXT.webCustomer, TEXT.webCity], '.online-orders-table');
    await expectInert(page);

    await openScreen(page, 'المبيعات');
    await page.getByRole('tab', { name: 'المبيعات' }).click();
    await page.locator('.sales-table tbody tr', { hasText: TEXT.webCustomer }).click();
    const sale = page.getByRole('dialog', { name: /فاتورة #/ });
    await expect.poll(() => sale.innerText()).toContain(TEXT.webCity);
    expect(await sale.innerText()).toContain(TEXT.webCustomer);
    expect(await sale.innerText()).toContain(PLATFORM_ITEM);
    await expectInert(page);
    await sale.getByRole('button', { name: 'إغلاق' }).first().click();

    await openScreen(page, 'التقارير');
    await expectShown(page, [TEXT.product]);
    await expectInert(page);

    await printsAsTyped(browser, await program.bridge('saleReceipt', { saleId: order!.sale_id }), [
      TEXT.webCustomer,
      PLATFORM_ITEM,
    ]);
  });

  it("shows the messaging contacts and the commands' texts as typed", async () => {
    await program.bridge('waAddContact', { phone: '0612345678', name: TEXT.contact, role: 'owner' });
    await platform.admin('POST', 'wa/recent', {
      rows: [
        {
          created_at: '2026-12-14T11:05:00Z',
          kind: 'product',
          status: 'queued',
          payload: { name: TEXT.commandName, by: TEXT.commandBy },
        },
        {
          created_at: '2026-12-14T10:40:00Z',
          kind: 'cash_out',
          status: 'failed',
          result: TEXT.commandResult,
          payload: { amount: 20000, reason: TEXT.commandReason, by: TEXT.commandBy },
        },
      ],
    });
    await openScreen(page, 'واتساب');
    await expectShown(page, [TEXT.contact], '.wa-contact');
    await expect.poll(() => page.locator('.wa-recent tbody tr').count()).toBe(2);
    await expectShown(page, [TEXT.commandName, TEXT.commandReason, TEXT.commandResult, TEXT.commandBy], '.wa-recent');
    await expectInert(page);
  });

  it("shows the till's name as typed in the link tab", async () => {
    await openScreen(page, 'الإعدادات');
    await page.getByRole('tab', { name: 'الربط مع المنصة' }).click();
    await expectShown(page, [TEXT.device]);
    await expectInert(page);
  });

  it('left no page errors', () => {
    expect(app.pageErrors).toEqual([]);
    expect(app.consoleErrors).toEqual([]);
  });
});
