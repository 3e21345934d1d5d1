// @vitest-environment happy-dom
import { h, render } from 'preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { WaOverview } from '../../bridge';
import { installFakeCore, refusal, type FakeCore } from '../../bridge/fakeCore';
import { setTransport } from '../../bridge/transport';
import { POLL_AT_MOST, POLL_EVERY_MS } from './whatsappModel';
import { WhatsappScreen } from './WhatsappScreen';

const OVERVIEW: WaOverview = {
  paired: true,
  connection_status: 'disconnected',
  connected_phone: null,
  usage: { ai_left: 40, day_messages: 7, msg_cap: 200 },
  contacts: [],
  recent: [],
};

let core: FakeCore;
let root: HTMLElement;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
  core = installFakeCore({
    waOverview: () => OVERVIEW,
    waConnect: () => ({ ok: true, qr: 'iVBORw0KGgo=' }),
    waState: () => ({ status: 'connecting' }),
  });
  root = document.createElement('div');
  document.body.append(root);
});

afterEach(() => {
  render(null, root);
  root.remove();
  setTransport(undefined);
  vi.useRealTimers();
});

const text = (el: Element | null | undefined) => el?.textContent ?? '';
const buttonOf = (label: string) => [...root.querySelectorAll('button')].find((b) => text(b).includes(label)) as HTMLButtonElement;
const polls = () => core.names().filter((n) => n === 'waState').length;

// Lets the answers of the fake core arrive without moving the clock.
async function settle() {
  for (let i = 0; i < 10; i += 1) await vi.advanceTimersByTimeAsync(0);
}

async function connecting() {
  render(h(WhatsappScreen, {}), root);
  await settle();
  expect(text(root)).toContain('رسائل اليوم: 7/200');
  buttonOf('ربط رقم واتساب (QR)').click();
  await settle();
  expect(root.querySelector('.wa-qr img')).toBeTruthy();
}

describe('linking the shop number by QR code', () => {
  it('asks every three seconds and gives up after sixty questions, failed ones included', async () => {
    await connecting();
    core.answer({ waState: () => (polls() % 2 === 0 ? { status: 'connecting' } : Promise.reject(refusal('x'))) });
    await vi.advanceTimersByTimeAsync(POLL_EVERY_MS - 1);
    expect(polls()).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(polls()).toBe(1);
    await vi.advanceTimersByTimeAsync(POLL_EVERY_MS * (POLL_AT_MOST + 5));
    expect(polls()).toBe(POLL_AT_MOST);
  });

  it('stops asking when the number is linked, and when the screen is left', async () => {
    await connecting();
    core.answer({ waState: () => ({ status: polls() >= 2 ? 'connected' : 'connecting' }) });
    await vi.advanceTimersByTimeAsync(POLL_EVERY_MS * 2);
    await settle();
    expect(text(root)).toContain('✅ تم ربط واتساب');
    expect(root.querySelector('.wa-qr')).toBeNull();
    await vi.advanceTimersByTimeAsync(POLL_EVERY_MS * 5);
    expect(polls()).toBe(2);

    buttonOf('ربط رقم واتساب (QR)').click();
    await settle();
    expect(root.querySelector('.wa-qr img')).toBeTruthy();
    core.answer({ waState: () => ({ status: 'connecting' }) });
    await vi.advanceTimersByTimeAsync(POLL_EVERY_MS);
    expect(polls()).toBe(3);
    render(null, root);
    await vi.advanceTimersByTimeAsync(POLL_EVERY_MS * 5);
    expect(polls()).toBe(3);
  });

  it('shows why no code came', async () => {
    render(h(WhatsappScreen, {}), root);
    await vi.waitFor(() => expect(buttonOf('ربط رقم واتساب (QR)')).toBeTruthy());
    core.answer({ waConnect: () => ({ ok: false }) });
    buttonOf('ربط رقم واتساب (QR)').click();
    await vi.waitFor(() => expect(text(root.querySelector('.form-error'))).toBe('تعذر جلب رمز QR'));
    core.answer({ waConnect: () => Promise.reject(refusal('الخدمة موقوفة')) });
    buttonOf('ربط رقم واتساب (QR)').click();
    await vi.waitFor(() => expect(text(root.querySelector('.form-error'))).toBe('الخدمة موقوفة'));
  });
});

describe('loading the overview', () => {
  it('warns when the platform cannot be reached and keeps the presentation', async () => {
    core.answer({ waOverview: () => Promise.reject(new Error('offline')) });
    render(h(WhatsappScreen, {}), root);
    await vi.waitFor(() =>
      expect(text(root.querySelector('.warn-bar'))).toBe('تعذر الاتصال بالمنصة. تأكد من الإنترنت ثم أعد المحاولة.'),
    );
    expect(root.querySelectorAll('.wa-feature')).toHaveLength(6);
    expect(root.querySelector('.wa-card')).toBeNull();
  });
});
