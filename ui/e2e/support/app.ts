// One running program and one browser page on it, shared by the tests of a file.

import { expect } from 'vitest';
import type { Browser, BrowserContextOptions } from 'playwright-core';
import { launchBrowser, openApp, type AppPage } from './browser';
import { startProgram, type RunningProgram } from './program';

export interface AppUnderTest extends AppPage {
  program: RunningProgram;
  browser: Browser;
}

interface StartAppOptions {
  /** Work through the bridge before any page is open (a shop, products, a lock). */
  prepare?: (program: RunningProgram) => Promise<void>;
  context?: BrowserContextOptions;
}

/** Starts the program and opens the till's page on it; nothing is left running when a step fails. */
export async function startApp({ prepare, context }: StartAppOptions = {}): Promise<AppUnderTest> {
  const program = await startProgram();
  let browser: Browser | undefined;
  try {
    await prepare?.(program);
    browser = await launchBrowser();
    return { ...(await openApp(browser, program, context)), program, browser };
  } catch (error) {
    await browser?.close();
    await program.stop();
    throw error;
  }
}

/** Closes the browser, then stops the program, which must exit cleanly. */
export async function stopApp(app: AppUnderTest | undefined): Promise<void> {
  if (!app) return;
  await app.browser.close();
  expect(await app.program.stop()).toBe(0);
}
