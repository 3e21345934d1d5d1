// A shop ready to sell, made through the bridge: products (one with colours and sizes), a cashier
// and a manager. The bridge acts as whoever is signed in, so this runs while the owner is.

import type { CDPSession, Page } from 'playwright-core';
import type { Role } from '../../src/bridge/commands';
import type { RunningProgram } from './program';
import { DEFAULT_OWNER } from './shop';

export interface ShopProduct {
  name: string;
  barcode: string;
  /** Centimes. */
  price: number;
  id?: string;
}

/** A user the flows add through `addUser`. */
export interface ShopUser {
  name: string;
  pin: string;
  role: Role;
}

export const CASHIER: ShopUser = { name: 'سلمى', pin: '5555', role: 'cashier' };
export const MANAGER: ShopUser = { name: 'كريم', pin: '7777', role: 'manager' };

export const MILK: ShopProduct = { name: 'حليب جودة 1L', barcode: '6111000000011', price: 750 };
export const BREAD: ShopProduct = { name: 'خبز محشو', barcode: '6111000000028', price: 1200 };
export const OIL: ShopProduct = { name: 'زيت زيتون', barcode: '6111000000035', price: 4550 };
export const SHIRT: ShopProduct = { name: 'قميص قطني', barcode: '6111000000042', price: 8900 };
export const SHIRT_COLORS = ['أحمر', 'أزرق'];
export const SHIRT_SIZES = ['M', 'L'];

/** Setup, users, a category and the products; leaves the owner signed in. */
export async function prepareShop(program: RunningProgram, extraProducts: ShopProduct[] = []): Promise<void> {
  await program.bridge('startUp', {});
  await program.bridge('setupShop', {
    storeName: DEFAULT_OWNER.storeName,
    ownerName: DEFAULT_OWNER.ownerName,
    ownerPin: DEFAULT_OWNER.pin,
    recoveryPassword: DEFAULT_OWNER.recoveryPassword,
  });
  await program.bridge('addUser', CASHIER);
  await program.bridge('addUser', MANAGER);
  const grocery = await program.bridge('saveCategory', { name: 'بقالة', color: '#2e7d32' });
  const clothes = await program.bridge('saveCategory', { name: 'ملابس', color: '#6a1b9a' });
  for (const p of [MILK, BREAD, OIL, ...extraProducts]) {
    p.id = await program.bridge('saveProduct', {
      name: p.name,
      barcode: p.barcode,
      price: p.price,
      cost: Math.round(p.price * 0.7),
      categoryId: grocery,
      openingQty: 40,
    });
  }
  SHIRT.id = await program.bridge('saveProduct', {
    name: SHIRT.name,
    barcode: SHIRT.barcode,
    price: SHIRT.price,
    cost: 5000,
    categoryId: clothes,
    openingQty: 10,
  });
  for (const name of SHIRT_COLORS) {
    await program.bridge('saveVariant', { productId: SHIRT.id, kind: 'color', name, openingQty: 5 });
  }
  for (const name of SHIRT_SIZES) {
    await program.bridge('saveVariant', { productId: SHIRT.id, kind: 'size', name, openingQty: 5 });
  }
}

/** Signs in on the lock screen by typing the PIN on the keyboard. */
export async function signInByKeyboard(page: Page, pin: string): Promise<void> {
  await page.locator('.pin-keys').waitFor();
  await page.keyboard.type(pin, { delay: 60 });
  await page.keyboard.press('Enter');
  await page.locator('.rail').waitFor();
}

/** The lines of the counter's cart as "name ×qty". */
export function cartLines(page: Page): Promise<string[]> {
  return page.locator('.cart-line').evaluateAll((lines) =>
    lines.map((l) => {
      const name = l.querySelector('.cart-line-name')!.textContent!.trim();
      const qty = (l.querySelector('.stepper-qty') as HTMLInputElement).value;
      return `${name} ×${qty}`;
    }),
  );
}

/** The text of the receipt document in the invisible print frame, once one is there. */
export async function printedReceipt(page: Page): Promise<string> {
  const handle = await page.waitForFunction(
    () => {
      const frame = document.querySelector('iframe[aria-hidden="true"]') as HTMLIFrameElement | null;
      const text = frame?.contentDocument?.body?.innerText ?? '';
      return text.includes('الإجمالي') ? text : null;
    },
    null,
    { timeout: 10000, polling: 20 },
  );
  return (await handle.jsonValue()) as string;
}

const cdpSessions = new WeakMap<Page, CDPSession>();

/**
 * A scanner burst: the keys `gapMs` apart by their own timestamps, then Enter. Unlike keyBurst, the
 * key events are sent without waiting for each other, so a loaded test machine cannot stretch the
 * burst past the scan detector's pause in real time.
 */
export async function scan(page: Page, code: string, gapMs = 10): Promise<void> {
  let cdp = cdpSessions.get(page);
  if (!cdp) {
    cdp = await page.context().newCDPSession(page);
    cdpSessions.set(page, cdp);
  }
  const session = cdp;
  let time = Date.now() / 1000;
  const sent: Promise<unknown>[] = [];
  for (const ch of [...code, 'Enter']) {
    const enter = ch === 'Enter';
    const digit = /^[0-9]$/.test(ch);
    const common = {
      key: ch,
      code: enter ? 'Enter' : digit ? `Digit${ch}` : '',
      windowsVirtualKeyCode: enter ? 13 : digit ? 48 + Number(ch) : 0,
      timestamp: time,
    };
    const text = enter ? '\r' : ch;
    sent.push(session.send('Input.dispatchKeyEvent', { type: 'keyDown', text, unmodifiedText: text, ...common }));
    sent.push(session.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common }));
    time += gapMs / 1000;
  }
  await Promise.all(sent);
  const ahead = time * 1000 - Date.now();
  await page.waitForTimeout(Math.max(0, ahead) + 30);
}
