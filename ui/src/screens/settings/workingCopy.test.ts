import { describe, expect, it } from 'vitest';
import { discountBpFromPercent, discountPercentText, logoInitials, RULE_KEYS, STORE_KEYS, valuesToSave } from './workingCopy';

describe('the working copy', () => {
  it('saves every key of a list, missing ones as the empty text, and nothing else', () => {
    const values = valuesToSave({ cashier_max_discount_bp: '1250', store_name: 'X', held_carts: '[]' }, RULE_KEYS);
    expect(Object.keys(values)).toEqual([...RULE_KEYS]);
    expect(values.cashier_max_discount_bp).toBe('1250');
    expect(values.sync_interval_sec).toBe('');
    expect(STORE_KEYS).toHaveLength(25);
  });

  it.each([
    ['12.5', '1250', '12.5'],
    ['12,5', '1250', '12.5'],
    ['0.125', '13', '0.13'],
    ['100', '10000', '100'],
    ['', '', ''],
  ])('the discount limit typed as %s is stored as %s and shown again as %s', (typed, stored, shown) => {
    expect(discountBpFromPercent(typed)).toBe(stored);
    expect(discountPercentText(stored)).toBe(shown);
  });

  it('shows two characters of the name, or QL without one', () => {
    expect(logoInitials('  ')).toBe('QL');
    expect(logoInitials('متجر النور')).toBe('مت');
  });
});
