// The keyboard's layouts. Every row, the Arabic ones included, runs left to right as on a
// physical keyboard: the first key listed is the leftmost.

export type LetterLayout = 'ar' | 'fr';
export type LayoutName = LetterLayout | 'sym' | 'num';
export type NumVariant = 'decimal' | 'integer' | 'signed' | 'tel' | 'pin';

/** Function keys; every other token types its own text. */
export const FUNCTION_KEYS = [
  '{bksp}',
  '{clear}',
  '{enter}',
  '{space}',
  '{hide}',
  '{shift}',
  '{lang}',
  '{sym}',
  '{abc}',
  '{num}',
] as const;
export type FunctionKey = (typeof FUNCTION_KEYS)[number];

/** A key drawn without a caption that does nothing (the numeric pads' unused corners). */
export const BLANK_KEY = '';

export function isFunctionKey(token: string): token is FunctionKey {
  return (FUNCTION_KEYS as readonly string[]).includes(token);
}

const DIGITS = '1 2 3 4 5 6 7 8 9 0 {bksp}';

const row = (keys: string) => keys.split(' ');

const AR: string[][] = [
  row(DIGITS),
  row('ض ص ث ق ف غ ع ه خ ح ج'),
  row('ش س ي ب ل ا ت ن م ك ط'),
  row('{shift} ذ ئ ء ؤ ر ى ة و ز ظ د'),
  row('{sym} {lang} ، {space} . {enter}'),
];

const AR_SHIFT: string[][] = [
  row(DIGITS),
  ['أ', 'إ', 'آ', 'ء', 'ؤ', 'ئ', 'ة', 'ى', 'لا', 'ـ', '\u0651'],
  ['\u064E', '\u064F', '\u0650', '\u064B', '\u064C', '\u064D', '\u0652', '«', '»', '؛', '؟'],
  ['{shift}', '!', '@', '#', '%', '&', '*', '(', ')', '-', '+', '/'],
  row('{sym} {lang} ، {space} . {enter}'),
];

const FR: string[][] = [
  row(DIGITS),
  row('a z e r t y u i o p'),
  row('q s d f g h j k l m'),
  row('{shift} w x c v b n é è à ç'),
  row('{sym} {lang} , {space} . {enter}'),
];

const SYM: string[][] = [
  row(DIGITS),
  ['@', '#', '€', '%', '&', '*', '-', '+', '=', '/'],
  ['(', ')', '_', "'", '"', ':', ';', '!', '?', '\\'],
  ['[', ']', '{', '}', '<', '>', '$', '^', '~', '|'],
  row('{abc} {lang} , {space} . {enter}'),
];

const NUM_CORNER: Record<NumVariant, [string, string]> = {
  decimal: [',', '00'],
  integer: [BLANK_KEY, '00'],
  signed: ['-', '00'],
  tel: ['+', BLANK_KEY],
  pin: [BLANK_KEY, BLANK_KEY],
};

function numRows(variant: NumVariant): string[][] {
  const [left, right] = NUM_CORNER[variant];
  return [row('7 8 9 {bksp}'), row('4 5 6 {clear}'), row('1 2 3 {enter}'), [left, '0', right]];
}

function upperCase(rows: string[][]): string[][] {
  return rows.map((keys) => keys.map((k) => (isFunctionKey(k) ? k : k.toLocaleUpperCase('fr'))));
}

const FR_SHIFT = upperCase(FR);

/** The rows drawn for a layout; `shift` counts for the letter layouts only. */
export function layoutRows(layout: LayoutName, shift: boolean, numVariant: NumVariant): string[][] {
  switch (layout) {
    case 'ar':
      return shift ? AR_SHIFT : AR;
    case 'fr':
      return shift ? FR_SHIFT : FR;
    case 'sym':
      return SYM;
    case 'num':
      return numRows(numVariant);
  }
}

/** Relative widths; a key not listed is 1 wide. */
const WIDTHS: Partial<Record<string, number>> = {
  '{space}': 5,
  '{enter}': 2.2,
  '{bksp}': 1.5,
  '{shift}': 1.5,
  '{sym}': 1.4,
  '{abc}': 1.4,
  '{lang}': 1.4,
};

export function keyWidth(token: string, layout: LayoutName): number {
  // The numeric pad is a plain grid.
  if (layout === 'num') return 1;
  return WIDTHS[token] ?? 1;
}

/** The widest row of a layout, in key widths: every key is sized against it. */
export function rowUnits(rows: string[][], layout: LayoutName): number {
  return Math.max(...rows.map((keys) => keys.reduce((sum, k) => sum + keyWidth(k, layout), 0)));
}

export function keyCaption(token: string, lang: LetterLayout, caps: boolean): string {
  switch (token) {
    case '{bksp}':
      return '⌫';
    case '{enter}':
      return 'إدخال ↵';
    case '{space}':
      return lang === 'ar' ? 'مسافة' : 'espace';
    case '{sym}':
      return '?123';
    case '{clear}':
      return 'C';
    case '{shift}':
      return caps ? '⇪' : '⇧';
    case '{lang}':
      return lang === 'ar' ? 'FR' : 'ع';
    case '{abc}':
      return lang === 'ar' ? 'أ ب ج' : 'ABC';
    case '{hide}':
      return 'إخفاء لوحة المفاتيح';
    case '{num}':
      return '123';
    default:
      // A lone vowel mark is drawn on a dotted circle, as printed keyboards show it.
      return /^\p{M}$/u.test(token) ? `\u25CC${token}` : token;
  }
}
