// Steps of the screens that many flows begin with.

import type { Page } from 'playwright-core';

export interface ShopOwner {
  storeName: string;
  ownerName: string;
  pin: string;
  recoveryPassword: string;
}

export const DEFAULT_OWNER: ShopOwner = {
  storeName: 'محل الأمانة',
  ownerName: 'سعيد',
  pin: '1234',
  recoveryPassword: 'sesame-2024',
};

/** Creates a new shop through the setup screen; the owner is signed in afterwards. */
export async function setUpShop(page: Page, owner: ShopOwner = DEFAULT_OWNER): Promise<void> {
  await page.getByRole('tab', { name: 'متجر جديد' }).waitFor();
  const field = (label: string) => page.locator('label.field', { hasText: label }).locator('input');
  await field('اسم المحل').fill(owner.storeName);
  await field('اسم المالك').fill(owner.ownerName);
  await field('الرقم السري (للدخول)').fill(owner.pin);
  await field('تأكيد الرقم السري').fill(owner.pin);
  await page.locator('label.field', { hasText: 'كلمة سر الاسترجاع' }).first().locator('input').fill(owner.recoveryPassword);
  await field('تأكيدها').fill(owner.recoveryPassword);
  await page.getByRole('button', { name: 'إنشاء المتجر' }).click();
  await page.locator('.rail').waitFor({ timeout: 60000 });
}

/** Opens a screen from the rail. */
export async function openScreen(page: Page, label: string): Promise<void> {
  await page.locator('.rail').getByRole('button', { name: label }).click();
}

/** Waits for a toast with exactly this text. */
export async function expectToast(page: Page, text: string): Promise<void> {
  await page.locator('.toast', { hasText: text }).first().waitFor({ timeout: 10000 });
}

/** The cash screen's expected cash in the drawer, as shown. */
export async function expectedCash(page: Page): Promise<string> {
  await openScreen(page, 'الصندوق');
  const card = page.locator('.stat', { hasText: 'النقود المتوقعة في الدرج' });
  return (await card.locator('.stat-value').innerText()).trim();
}
