// The PIN pad's rules, apart from its drawing.

export const PIN_MAX_DIGITS = 8;
export const PIN_MIN_DIGITS = 4;
export const KEY_HIGHLIGHT_MS = 110;

export function pressDigit(digits: string, digit: string, busy: boolean): string {
  if (busy || digits.length >= PIN_MAX_DIGITS || !/^[0-9]$/.test(digit)) return digits;
  return digits + digit;
}

export function deleteDigit(digits: string): string {
  return digits.slice(0, -1);
}

export function canSubmit(digits: string, minLength: number, busy: boolean): boolean {
  return !busy && digits.length >= minLength;
}

export function dotCount(digits: string, minLength: number): number {
  return Math.max(minLength, digits.length);
}

export type PadKey = { kind: 'digit'; digit: string } | { kind: 'delete' } | { kind: 'submit' };

/** A physical key as the pad reads it: digits of both rows, Backspace and Enter. */
export function padKeyOf(key: string, code: string): PadKey | undefined {
  if (/^[0-9]$/.test(key)) return { kind: 'digit', digit: key };
  const numpad = /^Numpad([0-9])$/.exec(code);
  if (numpad) return { kind: 'digit', digit: numpad[1]! };
  if (key === 'Backspace') return { kind: 'delete' };
  if (key === 'Enter' || code === 'NumpadEnter') return { kind: 'submit' };
  return undefined;
}

export function waitMessage(waitMs: number): string {
  return `محاولات كثيرة، انتظر ${Math.ceil(waitMs / 1000)} ثانية`;
}

export const WRONG_PIN_MESSAGE = 'رقم سري غير صحيح';
