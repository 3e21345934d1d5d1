// Chromium from the system, driven by playwright-core.

import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { chromium, type Browser, type BrowserContextOptions, type Page } from 'playwright-core';
import { REPO_ROOT, type RunningProgram } from './program';

export const CHROMIUM_PATH = process.env.CHROMIUM ?? '/usr/bin/chromium';
// Headless, as root on a machine without a display, and quiet: no calls home, no updates, no QUIC.
// Playwright adds --headless and a fresh --user-data-dir of its own for every launch.
export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-dev-shm-usage',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--lang=ar-MA',
];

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
  /** Console messages of level error (a refused resource, a blocked script…). */
  consoleErrors: string[];
  /** Requests of the page that failed or were answered with 400 or more, as "STATUS URL". */
  failedRequests: string[];
}

/** Opens the program's address in a fresh context, as a till screen of 1366 × 768 unless `options` say otherwise. */
export async function openApp(browser: Browser, program: RunningProgram, options: BrowserContextOptions = {}): Promise<AppPage> {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 }, locale: 'ar-MA', ...options });
  const page = await context.newPage();
  const dialogs: string[] = [];
  const pageErrors: string[] = [];
  const consoleErrors: string[] = [];
  const failedRequests: string[] = [];
  page.on('dialog', (dialog) => {
    dialogs.push(dialog.message());
    void dialog.dismiss().catch(() => {});
  });
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') consoleErrors.push(message.text());
  });
  page.on('requestfailed', (request) => {
    // An event stream cut by the program stopping, or a request cut short by a reload of the page,
    // is not a fault of the page.
    if (request.url().includes('/events?') || request.failure()?.errorText === 'net::ERR_ABORTED') return;
    failedRequests.push(`failed ${request.url()}`);
  });
  page.on('response', (response) => {
    if (response.status() >= 400) failedRequests.push(`${response.status()} ${response.url()}`);
  });
  await page.goto(program.url);
  return { page, dialogs, pageErrors, consoleErrors, failedRequests };
}

export async function screenshot(page: Page, name: string): Promise<string> {
  mkdirSync(RESULTS_DIR, { recursive: true });
  const file = path.join(RESULTS_DIR, `${name}.png`);
  await page.screenshot({ path: file });
  return file;
}

/** A screenshot once the dialogs have finished appearing. */
export async function settledScreenshot(page: Page, name: string): Promise<string> {
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'));
  return screenshot(page, name);
}
