import { afterEach, describe, expect, it, vi } from 'vitest';

import { BridgeError, resultOf } from './client';
import { browserTransport, CORE_UNREACHABLE_MESSAGE } from './transport';

afterEach(() => vi.unstubAllGlobals());

describe('browser transport', () => {
  // Whatever keeps the page from the core, the user reads Arabic; the cause stays in `detail`.
  it.each([
    ['the program is gone', () => Promise.reject(new TypeError('Failed to fetch')), 'transport', 'Failed to fetch'],
    ['a stale token', () => Promise.resolve(new Response('', { status: 403 })), 'http_403', 'http_403'],
  ])('%s', async (_, fetchReply, code, detail) => {
    vi.stubGlobal('fetch', vi.fn(fetchReply));
    const reply = await browserTransport('t').send('appState', {});
    expect(reply).toEqual({ ok: false, error: { name: 'Error', code, message: CORE_UNREACHABLE_MESSAGE, detail } });
    expect(() => resultOf(reply)).toThrow(new BridgeError('Error', code, CORE_UNREACHABLE_MESSAGE));
  });

  it("passes on the core's own refusal", async () => {
    const refusal = { ok: false, error: { name: 'Error', code: 'too_large', message: 'الطلب أكبر من الحجم المسموح به.' } };
    vi.stubGlobal('fetch', vi.fn(() => Promise.resolve(new Response(JSON.stringify(refusal), { status: 413 }))));
    expect(await browserTransport('t').send('appState', {})).toEqual(refusal);
  });
});
