// Which keyboard a field gets, and which fields the keyboard serves at all.

import type { LayoutName, LetterLayout, NumVariant } from './layouts';

/** The `data-osk` values a field may carry. */
export type OskMode = 'off' | 'inline' | 'ar' | 'fr' | 'pin' | 'tel' | 'decimal' | 'signed' | 'num';

export type TextField = HTMLInputElement | HTMLTextAreaElement;

const ELIGIBLE_TYPES = new Set(['text', 'search', 'tel', 'number', 'password', 'email', 'url', '']);

export function eligibleField(element: EventTarget | null): TextField | null {
  const el = element as Element | null;
  if (!el || typeof el.tagName !== 'string') return null;
  if (el.tagName === 'TEXTAREA') {
    const area = el as HTMLTextAreaElement;
    return area.readOnly || area.disabled ? null : area;
  }
  if (el.tagName !== 'INPUT') return null;
  const input = el as HTMLInputElement;
  const type = (input.getAttribute('type') ?? '').toLowerCase();
  if (!ELIGIBLE_TYPES.has(type) || input.readOnly || input.disabled) return null;
  return input;
}

/** What decides a field's keyboard. */
export interface FieldTraits {
  osk: string | undefined;
  type: string;
  /** The field's own input-mode hint (the saved one while the keyboard hides the platform's). */
  inputMode: string;
  /** The `min` attribute, or null. */
  min: string | null;
  /** The field is written left to right. */
  ltr: boolean;
}

export interface KeyboardKind {
  layout: LayoutName;
  /** Set for the numeric pad only. */
  numVariant: NumVariant | null;
}

const num = (numVariant: NumVariant): KeyboardKind => ({ layout: 'num', numVariant });

export function keyboardKind(field: FieldTraits, defaultLang: LetterLayout): KeyboardKind {
  const { osk, type, inputMode } = field;
  if (osk === 'ar' || osk === 'fr') return { layout: osk, numVariant: null };
  if (osk === 'pin' || (type === 'password' && inputMode === 'numeric')) return num('pin');
  if (osk === 'tel' || type === 'tel' || inputMode === 'tel') return num('tel');
  if (osk === 'decimal' || inputMode === 'decimal') return num('decimal');
  if (osk === 'signed') return num('signed');
  if (osk === 'num' || inputMode === 'numeric') return num('integer');
  if (type === 'number') {
    const min = field.min === null || field.min.trim() === '' ? NaN : Number(field.min);
    return num(min >= 0 ? 'integer' : 'signed');
  }
  if (type === 'email' || type === 'url' || field.ltr) return { layout: 'fr', numVariant: null };
  return { layout: defaultLang, numVariant: null };
}

export const LABEL_MAX = 60;

/** The field's caption: its first label, else its accessible label, else its placeholder. */
export function fieldLabel(field: TextField): string {
  const fromLabel = field.labels?.[0]?.textContent?.trim() ?? '';
  const text =
    fromLabel || field.getAttribute('aria-label')?.trim() || field.getAttribute('placeholder')?.trim() || '';
  return [...text].slice(0, LABEL_MAX).join('');
}
