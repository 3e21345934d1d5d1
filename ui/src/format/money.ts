// Display copies of the core's money, quantity and rate formats (the core computes; these only
// write and read what the screens show and what the user types).

import { parseScaled, roundHalfUp } from './decimal';

/** Text typed by a user ("1 234,56") to centimes; empty or unreadable text gives 0. */
export function parseAmount(text: string | null | undefined): number {
  if (text === null || text === undefined) return 0;
  const compact = String(text).replace(/[\s\u00a0\u202f]/g, '').replace(',', '.');
  return parseScaled(compact, 2) ?? 0;
}

/**
 * Text typed by a user to centimes, or null when it is blank or not a number: where an empty or
 * mistyped field must not pass for 0. Arabic-Indic digits read as digits.
 */
export function readAmount(text: string): number | null {
  const compact = toAsciiDigits(text).replace(/[\s\u00a0\u202f]/g, '').replace(',', '.');
  return compact === '' ? null : parseScaled(compact, 2);
}

function toAsciiDigits(text: string): string {
  return text.replace(/[\u0660-\u0669\u06f0-\u06f9]/g, (d) => String((d.charCodeAt(0) & 0xf) % 10));
}

/** Centimes as the text that pre-fills an editable amount field: "12.50", "12", "0.05". */
export function amountInputText(centimes: number): string {
  const c = roundHalfUp(centimes);
  const sign = c < 0 ? '-' : '';
  const abs = Math.abs(c);
  const text = `${Math.floor(abs / 100)}.${String(abs % 100).padStart(2, '0')}`;
  return sign + (text.endsWith('.00') ? text.slice(0, -3) : text);
}

function groupThousands(digits: string): string {
  return digits.replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
}

/** "1 234 567,89 DH"; a missing amount shows as 0; an empty currency leaves no trailing space. */
export function formatMoney(centimes: number | null | undefined, currency = 'DH'): string {
  const c = typeof centimes === 'number' && Number.isFinite(centimes) ? centimes : 0;
  const sign = c < 0 ? '-' : '';
  const r = Math.abs(roundHalfUp(c));
  const text = `${sign}${groupThousands(String(Math.floor(r / 100)))},${String(r % 100).padStart(2, '0')} ${currency}`;
  return text.trim();
}

/** A percentage typed by the user ("5,5") to basis points; null when it is not a number. */
export function parseRate(text: string): number | null {
  return parseScaled(text.trim().replace(',', '.'), 2);
}

/** A document quantity typed by the user ("1,5") to thousandths; null when it is not a number. */
export function parseQtyMilli(text: string): number | null {
  return parseScaled(text.trim().replace(',', '.'), 3);
}

/** 2000 gives "2", 1500 gives "1,5", 1 gives "0,001". */
export function formatQtyMilli(qtyMilli: number): string {
  const sign = qtyMilli < 0 ? '-' : '';
  const abs = Math.abs(qtyMilli);
  const whole = Math.floor(abs / 1000);
  const fraction = abs % 1000;
  if (fraction === 0) return `${sign}${whole}`;
  return `${sign}${whole},${String(fraction).padStart(3, '0').replace(/0+$/, '')}`;
}

/** 2000 gives "20%", 550 gives "5,50%". */
export function formatRate(bp: number): string {
  const sign = bp < 0 ? '-' : '';
  const abs = Math.abs(bp);
  const whole = Math.floor(abs / 100);
  const fraction = abs % 100;
  return fraction === 0 ? `${sign}${whole}%` : `${sign}${whole},${String(fraction).padStart(2, '0')}%`;
}
