// The payment panel's state and its rules: method buttons, bank notes, suggestions, the keypad,
// what is missing and what goes back to the customer, and the request sent to the core.

import type { CartDiscount, CartLine, SaleMethod, SalePaymentInput, SaleRequest } from '../../bridge/commands';
import { amountInputText, parseAmount } from '../../format';

export const PAYMENT_METHODS: readonly SaleMethod[] = ['cash', 'card', 'transfer', 'credit'];

/** Bank notes offered, in centimes. */
export const BANK_NOTES: readonly number[] = [2000, 5000, 10000, 20000];

/** Multiples the total is rounded up to for the suggestions, in centimes. */
const SUGGESTION_STEPS: readonly number[] = [1000, 5000, 10000, 20000];

export type Amounts = Record<SaleMethod, string>;

export interface PaymentState {
  amounts: Amounts;
  /** The field the keypad and the bank notes act on. */
  selected: SaleMethod;
  /** The next keypad key replaces the selected field's text. */
  fresh: boolean;
}

const EMPTY: Amounts = { cash: '', card: '', transfer: '', credit: '' };

export function openPaymentState(total: number): PaymentState {
  return { amounts: { ...EMPTY, cash: amountInputText(total) }, selected: 'cash', fresh: true };
}

export interface PaymentFigures {
  cash: number;
  nonCash: number;
  /** Still missing ("المتبقي"). */
  remaining: number;
  /** To hand back ("الباقي للزبون"). */
  change: number;
}

export function paymentFigures(amounts: Amounts, total: number): PaymentFigures {
  const cash = parseAmount(amounts.cash);
  const nonCash = parseAmount(amounts.card) + parseAmount(amounts.transfer) + parseAmount(amounts.credit);
  return {
    cash,
    nonCash,
    remaining: Math.max(0, total - nonCash - cash),
    change: Math.max(0, cash + nonCash - total),
  };
}

/** A method button: the whole total on that method, every other field emptied. */
export function chooseMethod(method: SaleMethod, total: number): PaymentState {
  return { amounts: { ...EMPTY, [method]: amountInputText(total) }, selected: method, fresh: true };
}

/** "المبلغ بالضبط": cash covers what the other methods leave. */
export function exactCash(state: PaymentState, total: number): PaymentState {
  const { nonCash } = paymentFigures(state.amounts, total);
  return setCash(state, Math.max(0, total - nonCash), true);
}

function setCash(state: PaymentState, centimes: number, fresh: boolean): PaymentState {
  return { amounts: { ...state.amounts, cash: amountInputText(centimes) }, selected: 'cash', fresh };
}

/** The total rounded up to 10, 50, 100 and 200 DH, distinct, above the total, at most three. */
export function noteSuggestions(total: number): number[] {
  const values: number[] = [];
  for (const step of SUGGESTION_STEPS) {
    const value = Math.ceil(total / step) * step;
    if (value > total && !values.includes(value)) values.push(value);
  }
  return values.slice(0, 3);
}

export function applySuggestion(state: PaymentState, value: number): PaymentState {
  return setCash(state, value, true);
}

/** A bank note adds to cash being counted, or starts the count. */
export function pressNote(state: PaymentState, note: number): PaymentState {
  const adding = state.selected === 'cash' && !state.fresh;
  return setCash(state, adding ? parseAmount(state.amounts.cash) + note : note, false);
}

export type KeypadKey = '0' | '1' | '2' | '3' | '4' | '5' | '6' | '7' | '8' | '9' | '00' | ',' | 'del' | 'clear';

/** Left to right, top to bottom. */
export const KEYPAD_ROWS: readonly (readonly KeypadKey[])[] = [
  ['7', '8', '9', 'del'],
  ['4', '5', '6', 'clear'],
  ['1', '2', '3', ','],
  ['0', '00'],
];

/** The text of the selected field after a keypad key. */
export function keypadText(text: string, fresh: boolean, key: KeypadKey): string {
  const current = fresh ? '' : text;
  switch (key) {
    case 'del':
      return current.slice(0, -1);
    case 'clear':
      return '';
    case ',':
      if (/[.,]/.test(current)) return current;
      return current === '' ? '0,' : `${current},`;
    default:
      if (/[.,]\d\d$/.test(current)) return current;
      return current === '0' ? key : current + key;
  }
}

export function pressKeypad(state: PaymentState, key: KeypadKey): PaymentState {
  const text = keypadText(state.amounts[state.selected], state.fresh, key);
  return { ...state, amounts: { ...state.amounts, [state.selected]: text }, fresh: false };
}

/** A key of the physical keyboard as a keypad key, when it is one. */
export function keypadKeyOf(key: string): KeypadKey | null {
  if (/^[0-9]$/.test(key)) return key as KeypadKey;
  if (/^[\u0660-\u0669]$/.test(key)) return String(key.charCodeAt(0) - 0x660) as KeypadKey;
  if (key === ',' || key === '.' || key === 'Decimal') return ',';
  if (key === 'Backspace') return 'del';
  if (key === 'Delete') return 'clear';
  return null;
}

// ---- customer fields ----

export const PHONE_MAX = 16;
export const NAME_MAX = 60;

/** Only for the notice under the field: the core decides which phone is kept with the sale. */
export function isValidPhone(text: string): boolean {
  return /^\+?\d{9,15}$/.test(text.replace(/[\s.\-]/g, ''));
}

// ---- posting ----

export interface SaleInput {
  lines: CartLine[];
  cartDiscount: CartDiscount | null;
  customerId: string | null;
  phone: string;
  name: string;
}

export function salePayments(amounts: Amounts): SalePaymentInput[] {
  return PAYMENT_METHODS.map((method) => ({ method, amount: parseAmount(amounts[method]) })).filter((p) => p.amount > 0);
}

export function saleRequest(input: SaleInput, amounts: Amounts): SaleRequest {
  const request: SaleRequest = {
    lines: input.lines,
    cartDiscount: input.cartDiscount,
    payments: salePayments(amounts),
    customerId: input.customerId,
  };
  // As typed: the core trims and cuts the name and keeps the phone only when it reads as one.
  if (!input.customerId) {
    if (input.phone.trim()) request.customerPhone = input.phone;
    if (input.name.trim()) request.customerName = input.name;
  }
  return request;
}
