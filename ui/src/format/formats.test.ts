// The display formats must write exactly what the core writes: both read the same vectors.

import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';

const vectors = JSON.parse(readFileSync(new URL('../../../tests/vectors/money.json', import.meta.url), 'utf8'));
// Local-time formats are checked in the shop's time zone (set before the formats read any date).
process.env.TZ = vectors.timeZone;

const { amountInputText, formatMoney, formatQtyMilli, formatRate, parseAmount, parseQtyMilli, parseRate } =
  await import('./money');
const { formatDateTime, formatRelative } = await import('./dates');
const { escapeHtml } = await import('./html');
const { paymentMethodLabel, roleLabel } = await import('./labels');

type Case = { input: any; expected: any; [key: string]: any };
const cases = (name: string): Case[] => vectors[name];
const title = (c: Case) => JSON.stringify(c.input);

describe.each([
  ['parseAmount', (c: Case) => parseAmount(c.input)],
  ['amountInputText', (c: Case) => amountInputText(c.input)],
  ['formatMoney', (c: Case) => ('currency' in c ? formatMoney(c.input, c.currency) : formatMoney(c.input))],
  ['parseRate', (c: Case) => parseRate(c.input)],
  ['parseQtyMilli', (c: Case) => parseQtyMilli(c.input)],
  ['formatQtyMilli', (c: Case) => formatQtyMilli(c.input)],
  ['formatRate', (c: Case) => formatRate(c.input)],
  ['formatDateTime', (c: Case) => formatDateTime(c.input)],
  ['formatRelative', (c: Case) => formatRelative(c.input, Date.parse(c.now))],
  ['escapeHtml', (c: Case) => escapeHtml(c.input)],
  ['paymentMethodLabel', (c: Case) => paymentMethodLabel(c.input)],
  ['roleLabel', (c: Case) => roleLabel(c.input)],
] as const)('%s matches the shared vectors', (name, run) => {
  it.each(cases(name).map((c) => [title(c), c] as const))('%s', (_, c) => {
    expect(run(c)).toEqual(c.expected);
  });
});
