// Chromium from the system, driven by playwright-core.

import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { chromium, type Browser, type Page } from 'playwright-core';
import { REPO_ROOT, type RunningProgram } from './program';

export const CHROMIUM_PATH = process.env.CHROMIUM ?? '/usr/bin/chromium';
export const CHROMIUM_ARGS = ['--no-sandbox', '--disable-dev-shm-usage', '--disable-gpu', '--no-first-run', '--lang=ar-MA'];

/** Screenshots and traces, not kept in git. */
export const RESULTS_DIR = path.join(REPO_ROOT, 'ui', 'test-results');

export function launchBrowser(): Promise<Browser> {
  return chromium.launch({ executablePath: CHROMIUM_PATH, headless: true, args: CHROMIUM_ARGS });
}

export interface AppPage {
  page: Page;
  /** Messages of alert/confirm/prompt dialogs that the page opened (each is dismissed). */
  dialogs: string[];
  /** Uncaught errors of the page. */
  pageErrors: string[];
}

/** Opens the program's address in a fresh context, as a till screen of 1366 × 768. */
export async function openApp(browser: Browser, program: RunningProgram): Promise<AppPage> {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 }, locale: 'ar-MA' });
  const page = await context.newPage();
  const dialogs: string[] = [];
  const pageErrors: string[] = [];
  page.on('dialog', (dialog) => {
    dialogs.push(dialog.message());
    void dialog.dismiss().catch(() => {});
  });
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  await page.goto(program.url);
  return { page, dialogs, pageErrors };
}

export async function screenshot(page: Page, name: string): Promise<string> {
  mkdirSync(RESULTS_DIR, { recursive: true });
  const file = path.join(RESULTS_DIR, `${name}.png`);
  await page.screenshot({ path: file });
  return file;
}
