import { describe, expect, it } from 'vitest';
import { keyboardKind, type FieldTraits } from './fieldKind';
import { keyCaption, layoutRows, rowUnits, type NumVariant } from './layouts';
import { PhysicalKeyWatch } from './physicalKeys';
import { afterCharacter, layoutKey, type LayoutState } from './shiftKeys';
import { clearText, deleteBackward, insertText, previewText } from './textEdit';

const traits = (over: Partial<FieldTraits>): FieldTraits => ({
  osk: undefined,
  type: 'text',
  inputMode: '',
  min: null,
  ltr: false,
  ...over,
});

describe('the keyboard a field gets', () => {
  it.each([
    ['data-osk fr on a numeric field', { osk: 'fr', inputMode: 'numeric' }, 'fr', null],
    ['PIN: password with numeric input mode', { type: 'password', inputMode: 'numeric' }, 'num', 'pin'],
    ['data-osk pin', { osk: 'pin' }, 'num', 'pin'],
    ['plain password', { type: 'password' }, 'ar', null],
    ['type tel', { type: 'tel' }, 'num', 'tel'],
    ['input mode tel', { inputMode: 'tel' }, 'num', 'tel'],
    ['input mode decimal', { inputMode: 'decimal' }, 'num', 'decimal'],
    ['data-osk signed', { osk: 'signed', inputMode: 'numeric' }, 'num', 'signed'],
    ['input mode numeric', { inputMode: 'numeric' }, 'num', 'integer'],
    ['number with min 0', { type: 'number', min: '0' }, 'num', 'integer'],
    ['number with min 5', { type: 'number', min: '5' }, 'num', 'integer'],
    ['number with min -3', { type: 'number', min: '-3' }, 'num', 'signed'],
    ['number without min', { type: 'number' }, 'num', 'signed'],
    ['number with an empty min', { type: 'number', min: '' }, 'num', 'signed'],
    ['email', { type: 'email' }, 'fr', null],
    ['left-to-right text', { ltr: true }, 'fr', null],
    ['plain text', {}, 'ar', null],
  ] as const)('%s', (_, over, layout, numVariant) => {
    expect(keyboardKind(traits(over), 'ar')).toEqual({ layout, numVariant });
  });

  it('plain text follows the machine language', () => {
    expect(keyboardKind(traits({}), 'fr').layout).toBe('fr');
  });
});

describe('layouts', () => {
  it.each([
    ['decimal', [',', '0', '00']],
    ['integer', ['', '0', '00']],
    ['signed', ['-', '0', '00']],
    ['tel', ['+', '0', '']],
    ['pin', ['', '0', '']],
  ] as [NumVariant, string[]][])('numeric pad %s ends with %j', (variant, last) => {
    const rows = layoutRows('num', false, variant);
    expect(rows.slice(0, 3)).toEqual([
      ['7', '8', '9', '{bksp}'],
      ['4', '5', '6', '{clear}'],
      ['1', '2', '3', '{enter}'],
    ]);
    expect(rows[3]).toEqual(last);
  });

  it('Arabic rows run left to right as on a physical keyboard, with shift giving marks and signs', () => {
    const plain = layoutRows('ar', false, 'decimal');
    expect(plain[1]![0]).toBe('ض');
    expect(plain[3]).toEqual(['{shift}', 'ذ', 'ئ', 'ء', 'ؤ', 'ر', 'ى', 'ة', 'و', 'ز', 'ظ', 'د']);
    const shifted = layoutRows('ar', true, 'decimal');
    expect(shifted[1]!.slice(8)).toEqual(['لا', 'ـ', '\u0651']);
    expect(shifted[2]!.slice(-4)).toEqual(['«', '»', '؛', '؟']);
    expect(shifted[3]!.slice(-3)).toEqual(['-', '+', '/']);
  });

  it('French shift capitalises accented letters and leaves the rest', () => {
    const shifted = layoutRows('fr', true, 'decimal');
    expect(shifted[1]![0]).toBe('A');
    expect(shifted[3]).toEqual(['{shift}', 'W', 'X', 'C', 'V', 'B', 'N', 'É', 'È', 'À', 'Ç']);
    expect(shifted[4]).toEqual(['{sym}', '{lang}', ',', '{space}', '.', '{enter}']);
  });

  it('sizes keys against the widest row', () => {
    // Arabic bottom row: 1.4 + 1.4 + 1 + 5 + 1 + 2.2; shift row: 1.5 + 11.
    expect(rowUnits(layoutRows('ar', false, 'decimal'), 'ar')).toBe(12.5);
    expect(rowUnits(layoutRows('num', false, 'pin'), 'num')).toBe(4);
  });

  it.each([
    ['{space}', 'ar', false, 'مسافة'],
    ['{space}', 'fr', false, 'espace'],
    ['{lang}', 'ar', false, 'FR'],
    ['{lang}', 'fr', false, 'ع'],
    ['{abc}', 'ar', false, 'أ ب ج'],
    ['{abc}', 'fr', false, 'ABC'],
    ['{shift}', 'fr', false, '⇧'],
    ['{shift}', 'fr', true, '⇪'],
    ['{enter}', 'ar', false, 'إدخال ↵'],
    ['\u064E', 'ar', false, '\u25CC\u064E'],
  ] as const)('caption of %s (%s, caps %s)', (token, lang, caps, caption) => {
    expect(keyCaption(token, lang, caps)).toBe(caption);
  });
});

describe('shift, caps lock and layout keys', () => {
  const base: LayoutState = { layout: 'fr', lang: 'fr', numVariant: 'decimal', shift: false, caps: false };

  it('shift goes once, then locks, then off; a typed letter ends only the one-shot shift', () => {
    const once = layoutKey(base, '{shift}')!;
    expect([once.shift, once.caps]).toEqual([true, false]);
    expect(afterCharacter(once).shift).toBe(false);
    const locked = layoutKey(once, '{shift}')!;
    expect([locked.shift, locked.caps]).toEqual([true, true]);
    expect(afterCharacter(locked)).toEqual(locked);
    expect(layoutKey(locked, '{shift}')).toMatchObject({ shift: false, caps: false });
  });

  it('the numeric pad keeps its state after a digit', () => {
    const pad: LayoutState = { ...base, layout: 'num', shift: true };
    expect(afterCharacter(pad)).toEqual(pad);
  });

  it.each([
    ['{lang}', { layout: 'ar', lang: 'ar', shift: false, caps: false }],
    ['{sym}', { layout: 'sym', lang: 'fr', shift: false, caps: false }],
    ['{num}', { layout: 'num', lang: 'fr' }],
  ] as const)('%s from shifted French', (token, expected) => {
    expect(layoutKey({ ...base, shift: true, caps: true }, token)).toMatchObject(expected);
  });

  it('{abc} returns to the letters of the language', () => {
    expect(layoutKey({ ...base, layout: 'sym', lang: 'ar' }, '{abc}')!.layout).toBe('ar');
    expect(layoutKey(base, 'a')).toBeNull();
  });
});

describe('editing the field', () => {
  it('replaces the selection and puts the caret after the insertion', () => {
    expect(insertText({ value: 'abcd', selection: [1, 3] }, 'XY', -1)).toMatchObject({ value: 'aXYd', caret: 3 });
    expect(insertText({ value: 'ab', selection: null }, 'c', -1)).toMatchObject({ value: 'abc', caret: null });
  });

  it('refuses what would pass the maximum length, but replacing within it is fine', () => {
    expect(insertText({ value: '12345678', selection: [8, 8] }, '9', 8)).toBeNull();
    expect(insertText({ value: '1234567', selection: [7, 7] }, 'لا', 8)).toBeNull();
    expect(insertText({ value: '12345678', selection: [0, 1] }, '9', 8)?.value).toBe('92345678');
  });

  it.each([
    ['selection', { value: 'abcd', selection: [1, 3] }, 'ad', 1],
    ['caret', { value: 'abcd', selection: [2, 2] }, 'acd', 1],
    ['caret after a character outside the basic plane', { value: 'a😀b', selection: [3, 3] }, 'ab', 1],
    ['no selection support', { value: '12.5', selection: null }, '12.', null],
  ] as const)('backspace with %s', (_, field, value, caret) => {
    expect(deleteBackward({ value: field.value, selection: field.selection ? [...field.selection] : null })).toMatchObject({
      value,
      caret,
      inputType: 'deleteContentBackward',
    });
  });

  it('backspace at the start, or clearing an empty field, changes nothing', () => {
    expect(deleteBackward({ value: 'ab', selection: [0, 0] })).toBeNull();
    expect(deleteBackward({ value: '', selection: null })).toBeNull();
    expect(clearText({ value: '', selection: [0, 0] })).toBeNull();
    expect(clearText({ value: 'x', selection: [1, 1] })).toMatchObject({ value: '', inputType: 'deleteContent' });
  });

  it('a password shows one bullet per character', () => {
    expect(previewText('1234', true)).toBe('••••');
    expect(previewText('مرحبا', false)).toBe('مرحبا');
  });
});

describe('telling a typist from a scanner', () => {
  const lastScanAt = -Infinity;

  it.each([
    ['one key alone', [1000], 1000, lastScanAt, true],
    ['a key 41 ms from the next', [1000, 1041], 1000, lastScanAt, true],
    ['a key 40 ms from the next', [1000, 1040], 1000, lastScanAt, false],
    ['a key with one just before it', [960, 1000], 1000, lastScanAt, false],
    ['a key after a scan delivered 5 ms earlier', [1000], 1000, 995, false],
    ['a key after a scan delivered 6 ms earlier', [1000], 1000, 994, true],
    ['a key whose burst ended in a scan', [1000], 1000, 1100, false],
  ])('%s', (_, times, key, scanAt, byHand) => {
    const watch = new PhysicalKeyWatch();
    times.forEach((t) => watch.record(t));
    expect(watch.typedByHand(key, scanAt)).toBe(byHand);
  });

  it('remembers only the last eight keys', () => {
    const watch = new PhysicalKeyWatch();
    [1000, 1010, ...Array.from({ length: 6 }, (_, i) => 5000 + 100 * i)].forEach((t) => watch.record(t));
    expect(watch.typedByHand(1010, lastScanAt)).toBe(false);
    // A ninth key pushes out the one at 1000.
    watch.record(9000);
    expect(watch.typedByHand(1010, lastScanAt)).toBe(true);
  });
});
