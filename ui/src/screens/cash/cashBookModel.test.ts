import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CashBookEntry } from '../../bridge/commands';
import { csvFileName, orderedEntries, periodRange } from './cashBookModel';

describe('cash book periods', () => {
  // A till at UTC+1: its midnights are not UTC ones.
  beforeEach(() => vi.stubEnv('TZ', 'Africa/Lagos'));
  afterEach(() => vi.unstubAllEnvs());

  const now = new Date('2026-03-15T23:30:00.000Z'); // 00:30 on the 16th, local

  it.each([
    ['today', '2026-03-15T23:00:00.000Z', '2026-03-16T23:00:00.000Z'],
    ['week', '2026-03-09T23:00:00.000Z', '2026-03-16T23:00:00.000Z'],
    ['month', '2026-02-28T23:00:00.000Z', '2026-03-16T23:00:00.000Z'],
  ] as const)('%s ends at the coming local midnight', (period, from, to) => {
    expect(periodRange(period, now)).toEqual({ from, to });
  });

  it('a range covers both chosen days whole', () => {
    expect(periodRange('range', now, '2026-03-01', '2026-03-02')).toEqual({
      from: '2026-02-28T23:00:00.000Z',
      to: '2026-03-02T23:00:00.000Z',
    });
  });
});

describe('cash book listing', () => {
  const entry = (key: string) => ({ key }) as CashBookEntry;

  it('newest on top reverses the core order without touching it', () => {
    const entries = [entry('a'), entry('b'), entry('c')];
    expect(orderedEntries(entries, 'recent').map((e) => e.key)).toEqual(['c', 'b', 'a']);
    expect(orderedEntries(entries, 'old').map((e) => e.key)).toEqual(['a', 'b', 'c']);
    expect(entries.map((e) => e.key)).toEqual(['a', 'b', 'c']);
  });

  it('names the export after the period start and the UTC day', () => {
    expect(csvFileName('2026-02-28T23:00:00.000Z', new Date('2026-03-15T23:30:00.000Z'))).toBe(
      'livre-de-caisse-2026-02-28-2026-03-15.csv',
    );
  });
});
