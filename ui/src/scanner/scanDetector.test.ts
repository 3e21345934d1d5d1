import { describe, expect, it } from 'vitest';
import { arabicLayoutKey, arabicLayoutKeys } from './arabicKeyboard.fixture';
import { physicalChar } from './physicalKeys';
import { resolveScanCode } from './resolveScanCode';
import { ScanDetector, type ScanDecision, type ScanKeyEvent } from './ScanDetector';

const DIGIT_CODES: Record<string, string> = Object.fromEntries([...'0123456789'].map((d) => [d, `Digit${d}`]));

function keyEvent(key: string, time: number, extra: Partial<ScanKeyEvent> = {}): ScanKeyEvent {
  const code = DIGIT_CODES[key] ?? (/^[a-z]$/i.test(key) ? `Key${key.toUpperCase()}` : key === 'Enter' ? 'Enter' : '');
  return { key, code, shiftKey: false, ctrlKey: false, altKey: false, metaKey: false, repeat: false, time, ...extra };
}

/** Feeds the characters `gap` ms apart from `start`; returns the decisions in order. */
function typeKeys(detector: ScanDetector, keys: string[], gap: number, start = 1000): ScanDecision[] {
  return keys.map((k, i) => detector.key(keyEvent(k, start + i * gap)));
}

const types = (decisions: ScanDecision[]) => decisions.map((d) => d.type);

describe('ScanDetector', () => {
  it('turns 13 digits at 10 ms and Enter into a scan, letting only the first two through', () => {
    const d = new ScanDetector();
    const decisions = typeKeys(d, [...'6111234567890', 'Enter'], 10);
    expect(types(decisions.slice(0, 13))).toEqual(['pass', 'pass', ...Array(11).fill('swallow')]);
    expect(decisions[13]).toEqual({ type: 'scan', code: '6111234567890', leaked: 2 });
    expect(d.active).toBe(false);
  });

  it('delivers a scan without terminator when the pause ends it, then swallows one Enter only', () => {
    const d = new ScanDetector();
    typeKeys(d, [...'6111234567890'], 10);
    expect(d.end(1120 + 150)).toEqual({ type: 'scan', code: '6111234567890', leaked: 2 });
    expect(d.key(keyEvent('Enter', 1270 + 100))).toEqual({ type: 'swallow' });
    expect(d.key(keyEvent('Enter', 1270 + 110))).toEqual({ type: 'pass' });
  });

  it('an Enter later than the grace passes', () => {
    const d = new ScanDetector();
    typeKeys(d, [...'123456'], 10);
    d.end(1200);
    expect(d.key(keyEvent('Enter', 1321))).toEqual({ type: 'pass' });
  });

  it('four keys 40 ms apart withhold nothing, but Enter makes them a scan', () => {
    const d = new ScanDetector();
    const decisions = typeKeys(d, ['1', '2', '3', '4', 'Enter'], 40);
    expect(types(decisions.slice(0, 4))).toEqual(['pass', 'pass', 'pass', 'pass']);
    expect(decisions[4]).toEqual({ type: 'scan', code: '1234', leaked: 4 });
  });

  it('four keys 60 ms apart and Enter pass untouched', () => {
    const d = new ScanDetector();
    expect(types(typeKeys(d, ['1', '2', '3', '4', 'Enter'], 60))).toEqual(Array(5).fill('pass'));
  });

  it('three fast keys then a pause: the third is withheld and given back', () => {
    const d = new ScanDetector();
    expect(types(typeKeys(d, ['a', 'b', 'c'], 15))).toEqual(['pass', 'pass', 'swallow']);
    expect(d.end(1030 + 150)).toEqual({ type: 'replay', text: 'c' });
  });

  it('a key after a long pause closes the old burst first, as its `before`', () => {
    const d = new ScanDetector();
    typeKeys(d, ['a', 'b', 'c'], 15);
    const next = d.key(keyEvent('x', 1500));
    expect(next).toEqual({ type: 'pass', before: { type: 'replay', text: 'c' } });
    expect(d.length).toBe(1);
  });

  it('a short burst without Enter is not a suffixless scan (fewer than six keys)', () => {
    const d = new ScanDetector();
    typeKeys(d, [...'12345'], 10);
    expect(d.end(1200)).toEqual({ type: 'replay', text: '345' });
  });

  it('Ctrl in the middle of a burst ends it and gives back the withheld keys', () => {
    const d = new ScanDetector();
    typeKeys(d, [...'12345'], 10);
    expect(d.key(keyEvent('c', 1050, { ctrlKey: true }))).toEqual({ type: 'replay', text: '345' });
    expect(d.active).toBe(false);
  });

  it.each([
    ['Alt', { altKey: true }],
    ['Meta', { metaKey: true }],
    ['auto-repeat', { repeat: true }],
  ])('%s breaks a burst', (_, extra) => {
    const d = new ScanDetector();
    typeKeys(d, [...'1234'], 10);
    expect(d.key(keyEvent('5', 1040, extra))).toEqual({ type: 'replay', text: '34' });
  });

  it('Ctrl with Alt (AltGr) types an ordinary character', () => {
    const d = new ScanDetector();
    typeKeys(d, [...'1234'], 10);
    expect(d.key(keyEvent('@', 1040, { ctrlKey: true, altKey: true, code: 'Digit0' }))).toEqual({ type: 'swallow' });
    expect(d.length).toBe(5);
  });

  it('Shift between scanned characters does not break the burst', () => {
    const d = new ScanDetector();
    const events = [
      keyEvent('1', 0),
      keyEvent('Shift', 5, { code: 'ShiftLeft', shiftKey: true }),
      keyEvent('A', 10, { shiftKey: true }),
      keyEvent('2', 20),
      keyEvent('3', 30),
      keyEvent('Enter', 40),
    ];
    const decisions = events.map((e) => d.key(e));
    expect(types(decisions)).toEqual(['pass', 'pass', 'pass', 'swallow', 'swallow', 'scan']);
    expect(decisions[5]).toMatchObject({ code: '1A23', leaked: 2 });
  });

  it('Dead and Unidentified keys count with their physical character', () => {
    const d = new ScanDetector();
    d.key(keyEvent('1', 0));
    d.key(keyEvent('Dead', 10, { code: 'BracketLeft' }));
    d.key(keyEvent('Unidentified', 20, { code: 'KeyQ' }));
    expect(d.take()).toMatchObject({ typed: '1[q', phys: '1[q' });
  });

  it('keeps at most 64 keys', () => {
    const d = new ScanDetector();
    typeKeys(d, Array(70).fill('7'), 5);
    expect(d.length).toBe(64);
  });

  it('take joins the physical text only when every key had one', () => {
    const d = new ScanDetector();
    d.key(keyEvent('ب', 0, { code: 'KeyF' }));
    d.key(keyEvent('x', 10, { code: 'IntlBackslash' }));
    expect(d.take()).toEqual({ typed: 'بx', phys: '', blocked: '', leaked: 2 });
  });

  it('an AZERTY scan of 0123456789 (unshifted digit row) delivers the digits', () => {
    const d = new ScanDetector();
    const row = ['à', '&', 'é', '"', "'", '(', '-', 'è', '_', 'ç'];
    const decisions = row.map((ch, i) => d.key({ ...keyEvent(ch, i * 10), code: `Digit${i}` }));
    expect(d.key(keyEvent('Enter', 100))).toMatchObject({ type: 'scan', code: '0123456789' });
    expect(types(decisions).filter((t) => t === 'pass')).toHaveLength(2);
  });

  it.each([
    // Shift+A, Shift+B (lam-alef-madda: two characters), Shift+C, then digits.
    ['ABC123'],
    // B unshifted is lam-alef, twice in one code.
    ['bob123'],
    // Shift+G and Shift+T: lam-alef with hamza above and below.
    ['GT5050'],
    ['MIX99B'],
  ])('an Arabic-layout scan of %s keeps every character', (code) => {
    const d = new ScanDetector();
    arabicLayoutKeys(code).forEach((k, i) => d.key({ ...keyEvent(k.key, i * 10), ...k }));
    expect(d.key(keyEvent('Enter', code.length * 10))).toMatchObject({ type: 'scan', code });
  });

  it('a key typing two characters that was withheld is given back as both', () => {
    const d = new ScanDetector();
    const keys = [arabicLayoutKey('KeyF'), arabicLayoutKey('KeyJ'), arabicLayoutKey('KeyB')];
    expect(types(keys.map((k, i) => d.key({ ...keyEvent(k.key, i * 15), ...k })))).toEqual(['pass', 'pass', 'swallow']);
    expect(d.end(30 + 150)).toEqual({ type: 'replay', text: 'لا' });
  });

  it.each(['Shift', 'ArrowLeft', 'F5', 'Process', 'AudioVolumeUp'])('the key name %s types nothing', (key) => {
    const d = new ScanDetector();
    expect(d.key(keyEvent(key, 0, { code: 'KeyB' }))).toEqual({ type: 'pass' });
    expect(d.active).toBe(false);
  });
});

describe('resolveScanCode', () => {
  it.each([
    ['Arabic-Indic digits', '٦١١١٢٣٤٥٦٧٨٩٠', '', '6111234567890'],
    ['Extended Arabic-Indic digits', '۰۱۲۳', '', '0123'],
    ['direction marks and blanks', ' \u200e123\u200f\u2066456\u2069 ', '', '123456'],
    ['the AZERTY digit row', 'à&é"\'(-è_ç', '', '0123456789'],
    ['AZERTY row mixed with digits', '12é4', '', '1224'],
    ['digits with a hyphen stay', '12-34', '', '12-34'],
    ["digits with an apostrophe stay", "12'34", '', "12'34"],
    ['only hyphens and apostrophes become digits', "-'", '', '64'],
    ['Arabic letters with a same-length physical text', 'شسي1', 'asd1', 'asd1'],
    ['physical text of another length is ignored', 'شسي', 'as', 'شسي'],
    ['physical text with a space is ignored', 'ش س', 'a s', 'ش س'],
    ['ASCII text keeps what was typed', 'AbC-9', 'aBc-9', 'AbC-9'],
    ['empty stays empty', '', '', ''],
  ])('%s', (_, typed, physical, expected) => {
    expect(resolveScanCode(typed, physical)).toBe(expected);
  });
});

describe('physicalChar', () => {
  it.each([
    ['KeyQ', false, 'q'],
    ['KeyQ', true, 'Q'],
    ['Digit2', true, '@'],
    ['Digit0', true, ')'],
    ['Numpad7', true, '7'],
    ['Quote', true, '"'],
    ['Backquote', false, '`'],
    ['NumpadDivide', true, '/'],
    ['Space', true, ' '],
    ['IntlBackslash', false, ''],
    ['F5', false, ''],
  ])('%s with shift %s', (code, shift, expected) => {
    expect(physicalChar(code, shift)).toBe(expected);
  });
});
