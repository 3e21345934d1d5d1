// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { arabicLayoutKey, arabicLayoutKeys } from './arabicKeyboard.fixture';
import { installScanner, scanTimes } from './installScanner';

// A synthetic key event does not type into the field; `press` does what the browser would do
// with a key that nobody prevented: insert the character at the caret.
function press(key: string, init: KeyboardEventInit = {}): KeyboardEvent {
  const code = /^[0-9]$/.test(key) ? `Digit${key}` : /^[a-z]$/i.test(key) ? `Key${key.toUpperCase()}` : key;
  const event = new KeyboardEvent('keydown', { key, code, bubbles: true, cancelable: true, ...init });
  Object.defineProperty(event, 'timeStamp', { value: performance.now() });
  const target = document.activeElement ?? document.body;
  target.dispatchEvent(event);
  // Key names (Enter, Shift…) type nothing; some keys type two characters (lam-alef).
  const typesText = !/^[A-Z][A-Za-z0-9]+$/.test(key) && !init.ctrlKey && !init.metaKey && !init.altKey;
  if (!event.defaultPrevented && typesText && target instanceof HTMLInputElement) {
    const start = target.selectionStart ?? target.value.length;
    const end = target.selectionEnd ?? start;
    target.value = target.value.slice(0, start) + key + target.value.slice(end);
    target.setSelectionRange(start + key.length, start + key.length);
  }
  return event;
}

function typeWithGap(text: string, gap: number): KeyboardEvent[] {
  return [...text].map((ch, i) => {
    if (i > 0) vi.advanceTimersByTime(gap);
    return press(ch);
  });
}

let field: HTMLInputElement;
let scans: string[];
let inputs: string[];
let enabled: boolean;
let uninstall: () => void;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
  vi.advanceTimersByTime(10_000);
  document.body.innerHTML = '<input id="f" type="text"><textarea id="t"></textarea>';
  field = document.getElementById('f') as HTMLInputElement;
  field.value = 'milk';
  field.focus();
  field.setSelectionRange(4, 4);
  scans = [];
  inputs = [];
  enabled = true;
  field.addEventListener('input', () => inputs.push(field.value));
  uninstall = installScanner({ enabled: () => enabled, onScan: (code) => scans.push(code) });
});

afterEach(() => {
  uninstall();
  vi.useRealTimers();
});

describe('installScanner', () => {
  it('keeps a 13-digit scan with Enter out of the focused field and delivers it', () => {
    const keys = typeWithGap('6111234567890', 10);
    vi.advanceTimersByTime(10);
    const enter = press('Enter');
    expect(field.value).toBe('milk');
    expect(field.selectionStart).toBe(4);
    expect(inputs).toEqual(['milk']);
    expect(scans).toEqual(['6111234567890']);
    expect(enter.defaultPrevented).toBe(true);
    expect(keys.filter((k) => k.defaultPrevented)).toHaveLength(11);
    expect(scanTimes.lastScanAt).toBe(performance.now());
  });

  it('on the Arabic layout, delivers every character of a scan and restores the field', () => {
    arabicLayoutKeys('BAG42b').forEach(({ key, code, shiftKey }, i) => {
      if (i > 0) vi.advanceTimersByTime(10);
      press(key, { code, shiftKey });
    });
    vi.advanceTimersByTime(10);
    press('Enter');
    expect(scans).toEqual(['BAG42b']);
    expect(field.value).toBe('milk');
  });

  it('on the Arabic layout, gives a fast typist back lam-alef as typed', () => {
    field.value = '';
    [arabicLayoutKey('KeyF'), arabicLayoutKey('KeyJ'), arabicLayoutKey('KeyB')].forEach(({ key, code }, i) => {
      if (i > 0) vi.advanceTimersByTime(12);
      press(key, { code });
    });
    vi.advanceTimersByTime(150);
    expect(field.value).toBe('بتلا');
    expect(scans).toEqual([]);
  });

  it('stops a swallowed key before any field handler sees it', () => {
    const seen: string[] = [];
    field.addEventListener('keydown', (e) => seen.push(e.key));
    typeWithGap('12345', 10);
    expect(seen).toEqual(['1', '2']);
  });

  it('delivers a scan without terminator after the pause and swallows one Enter after it', () => {
    typeWithGap('6111234567890', 10);
    expect(scans).toEqual([]);
    vi.advanceTimersByTime(150);
    expect(scans).toEqual(['6111234567890']);
    expect(field.value).toBe('milk');
    vi.advanceTimersByTime(100);
    expect(press('Enter').defaultPrevented).toBe(true);
    vi.advanceTimersByTime(10);
    expect(press('Enter').defaultPrevented).toBe(false);
  });

  it('gives a fast typist back the withheld characters in order after the pause', () => {
    field.value = '';
    typeWithGap('abc', 12);
    expect(field.value).toBe('ab');
    vi.advanceTimersByTime(150);
    expect(field.value).toBe('abc');
    expect(field.selectionStart).toBe(3);
    expect(scans).toEqual([]);
    vi.advanceTimersByTime(400);
    typeWithGap('d', 0);
    expect(field.value).toBe('abcd');
  });

  it('replays into the middle of the text, replacing the selection', () => {
    field.value = 'AB--CD';
    field.setSelectionRange(2, 4);
    typeWithGap('xyz', 10);
    vi.advanceTimersByTime(150);
    expect(field.value).toBe('ABxyzCD');
    expect(field.selectionStart).toBe(5);
  });

  it('four keys 40 ms apart and Enter: nothing withheld, but a scan that restores the field', () => {
    typeWithGap('1234', 40);
    expect(field.value).toBe('milk1234');
    vi.advanceTimersByTime(40);
    press('Enter');
    expect(field.value).toBe('milk');
    expect(scans).toEqual(['1234']);
  });

  it('four keys 60 ms apart and Enter reach the field untouched', () => {
    typeWithGap('1234', 60);
    vi.advanceTimersByTime(60);
    expect(press('Enter').defaultPrevented).toBe(false);
    expect(field.value).toBe('milk1234');
    expect(scans).toEqual([]);
  });

  it('Ctrl in a burst gives the withheld keys back at once', () => {
    field.value = '';
    typeWithGap('12345', 10);
    press('c', { ctrlKey: true });
    expect(field.value).toBe('12345');
  });

  it('a scan with no field focused is delivered too', () => {
    field.blur();
    typeWithGap('4006381333931', 8);
    press('Enter');
    expect(scans).toEqual(['4006381333931']);
  });

  it('does nothing while disabled', () => {
    enabled = false;
    typeWithGap('6111234567890', 10);
    press('Enter');
    expect(field.value).toBe('milk6111234567890');
    expect(scans).toEqual([]);
  });

  it('ignores keys of an input-method composition', () => {
    typeWithGap('12', 10);
    press('x', { isComposing: true });
    expect(field.value).toBe('milk12x');
  });

  it('stops listening once removed', () => {
    uninstall();
    typeWithGap('6111234567890', 10);
    vi.advanceTimersByTime(200);
    expect(scans).toEqual([]);
  });
});
