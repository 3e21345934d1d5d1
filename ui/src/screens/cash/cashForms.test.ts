import { describe, expect, it } from 'vitest';
import { differenceTone, differenceWord, monthRange } from './cashForms';

describe('drawer difference', () => {
  it.each([
    [0, 'green', '✓ مطابق'],
    [-1, 'red', '(نقص)'],
    [-125000, 'red', '(نقص)'],
    [1, 'amber', '(زيادة)'],
  ] as const)('%d is %s with %s', (difference, tone, word) => {
    expect(differenceTone(difference)).toBe(tone);
    expect(differenceWord(difference)).toBe(word);
  });
});

describe('monthRange', () => {
  it('runs from the first of the month to the first of the next, in local time', () => {
    const { from, to } = monthRange(new Date(2026, 11, 31, 23, 59));
    expect(new Date(from).getTime()).toBe(new Date(2026, 11, 1).getTime());
    expect(new Date(to).getTime()).toBe(new Date(2027, 0, 1).getTime());
    expect(from < to).toBe(true);
  });
});
