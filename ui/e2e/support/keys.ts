// Key bursts as a keyboard-wedge scanner types them: trusted key events, each carrying its own
// timestamp, so the gaps the page sees are exact whatever the load of the test machine.

import type { CDPSession, Page } from 'playwright-core';

function keyCode(ch: string): { code: string; keyCode: number } {
  if (/^[0-9]$/.test(ch)) return { code: `Digit${ch}`, keyCode: 48 + Number(ch) };
  if (/^[a-z]$/i.test(ch)) return { code: `Key${ch.toUpperCase()}`, keyCode: ch.toUpperCase().charCodeAt(0) };
  return { code: '', keyCode: 0 };
}

export interface BurstKey {
  /** What the layout types. */
  key: string;
  /** The physical key; guessed from `key` for ASCII letters and digits. */
  code?: string;
  shift?: boolean;
}

const sessions = new WeakMap<Page, CDPSession>();

async function session(page: Page): Promise<CDPSession> {
  let s = sessions.get(page);
  if (!s) {
    s = await page.context().newCDPSession(page);
    sessions.set(page, s);
  }
  return s;
}

/**
 * Types `keys` `gapMs` apart by the keys' own timestamps, then the terminator (Enter by default;
 * null for none). The calls themselves go as fast as the browser takes them.
 */
export async function keyBurst(
  page: Page,
  keys: string | BurstKey[],
  options: { gapMs?: number; terminator?: 'Enter' | 'Tab' | null } = {},
): Promise<void> {
  const cdp = await session(page);
  const gap = options.gapMs ?? 10;
  const list: BurstKey[] = typeof keys === 'string' ? [...keys].map((key) => ({ key })) : keys;
  const terminator = options.terminator === undefined ? 'Enter' : options.terminator;
  let time = Date.now() / 1000;
  const send = async (k: BurstKey, text: string | undefined) => {
    const guessed = keyCode(k.key);
    const code = k.code ?? guessed.code;
    const common = {
      key: k.key,
      code,
      windowsVirtualKeyCode: k.key === 'Enter' ? 13 : k.key === 'Tab' ? 9 : guessed.keyCode,
      modifiers: k.shift ? 8 : 0,
      timestamp: time,
    };
    await cdp.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', text, unmodifiedText: text, ...common });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common });
    time += gap / 1000;
  };
  for (const k of list) await send(k, k.key);
  if (terminator) await send({ key: terminator }, terminator === 'Enter' ? '\r' : undefined);
  // Let the clock catch up with the last timestamp, so the next burst starts after this one.
  const ahead = time * 1000 - Date.now();
  await page.waitForTimeout(Math.max(0, ahead) + 30);
}
