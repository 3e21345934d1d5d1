import { describe, expect, it } from 'vitest';
import { canSubmit, deleteDigit, dotCount, padKeyOf, pressDigit, waitMessage } from './pinPadModel';

describe('PIN pad rules', () => {
  it('holds at most 8 digits and ignores digits while busy', () => {
    let digits = '';
    for (const d of '1234567890') digits = pressDigit(digits, d, false);
    expect(digits).toBe('12345678');
    expect(pressDigit('12', '3', true)).toBe('12');
    expect(pressDigit('12', 'a', false)).toBe('12');
    expect(deleteDigit('123')).toBe('12');
    expect(deleteDigit('')).toBe('');
  });

  it('submits from the minimum length, never while busy', () => {
    expect(canSubmit('123', 4, false)).toBe(false);
    expect(canSubmit('1234', 4, false)).toBe(true);
    expect(canSubmit('12345678', 4, true)).toBe(false);
  });

  it('shows as many dots as the larger of the minimum and the digits', () => {
    expect(dotCount('', 4)).toBe(4);
    expect(dotCount('123456', 4)).toBe(6);
  });

  it.each([
    ['7', 'Digit7', { kind: 'digit', digit: '7' }],
    ['End', 'Numpad1', { kind: 'digit', digit: '1' }],
    ['3', 'Numpad3', { kind: 'digit', digit: '3' }],
    ['Backspace', 'Backspace', { kind: 'delete' }],
    ['Enter', 'Enter', { kind: 'submit' }],
    ['Enter', 'NumpadEnter', { kind: 'submit' }],
    ['a', 'KeyA', undefined],
    ['Delete', 'NumpadDecimal', undefined],
  ])('key %s (%s)', (key, code, expected) => {
    expect(padKeyOf(key, code)).toEqual(expected);
  });

  it('rounds the wait up to whole seconds', () => {
    expect(waitMessage(30000)).toBe('محاولات كثيرة، انتظر 30 ثانية');
    expect(waitMessage(1)).toBe('محاولات كثيرة، انتظر 1 ثانية');
    expect(waitMessage(29001)).toBe('محاولات كثيرة، انتظر 30 ثانية');
  });
});
