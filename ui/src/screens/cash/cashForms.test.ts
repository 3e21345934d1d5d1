import { describe, expect, it } from 'vitest';
import {
  cashMoveProblem,
  differenceTone,
  differenceWord,
  expenseProblem,
  monthRange,
  type ExpenseForm,
} from './cashForms';

describe('cash move form', () => {
  it.each([
    [{ amount: '', reason: 'فكة' }, 'المبلغ غير صالح.'],
    [{ amount: '0', reason: 'فكة' }, 'المبلغ غير صالح.'],
    [{ amount: '-5', reason: 'فكة' }, 'المبلغ غير صالح.'],
    [{ amount: 'abc', reason: 'فكة' }, 'المبلغ غير صالح.'],
    [{ amount: '50', reason: '   ' }, 'اكتب سبب الحركة.'],
    [{ amount: '0,01', reason: 'فكة' }, null],
  ])('%j: %j', (fields, problem) => {
    expect(cashMoveProblem({ category: 'أخرى', ...fields })).toBe(problem);
  });
});

describe('expense form', () => {
  const form = (fields: Partial<ExpenseForm>): ExpenseForm => ({
    category: 'كراء',
    amount: '100',
    method: 'cash',
    note: '',
    ...fields,
  });

  it.each([
    [{ amount: '' }, 'مبلغ المصروف غير صالح.'],
    [{ amount: '-100' }, 'مبلغ المصروف غير صالح.'],
    [{ category: ' ' }, 'اختر فئة المصروف.'],
    [{ method: 'card' as const }, null],
  ])('%j: %j', (fields, problem) => {
    expect(expenseProblem(form(fields))).toBe(problem);
  });
});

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
