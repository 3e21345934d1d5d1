// The keys that change what the keyboard shows rather than what the field holds.

import type { LayoutName, LetterLayout, NumVariant } from './layouts';

export interface LayoutState {
  layout: LayoutName;
  lang: LetterLayout;
  numVariant: NumVariant;
  shift: boolean;
  /** Caps lock: shift that stays on. */
  caps: boolean;
}

/** The state after a layout key, or null when `token` is not one. */
export function layoutKey(state: LayoutState, token: string): LayoutState | null {
  switch (token) {
    case '{shift}':
      // off → shift for one letter → caps lock → off
      if (!state.shift) return { ...state, shift: true, caps: false };
      if (!state.caps) return { ...state, caps: true };
      return { ...state, shift: false, caps: false };
    case '{lang}': {
      const lang: LetterLayout = state.lang === 'ar' ? 'fr' : 'ar';
      return { ...state, layout: lang, lang, shift: false, caps: false };
    }
    case '{sym}':
      return { ...state, layout: 'sym', shift: false, caps: false };
    case '{abc}':
      return { ...state, layout: state.lang };
    case '{num}':
      return { ...state, layout: 'num' };
    default:
      return null;
  }
}

/** After a character is typed: a one-shot shift ends, except on the numeric pads. */
export function afterCharacter(state: LayoutState): LayoutState {
  if (state.shift && !state.caps && state.layout !== 'num') return { ...state, shift: false };
  return state;
}
