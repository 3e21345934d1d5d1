// Test data: what the Windows Arabic (101) layout types for each letter key, without and with Shift.
// Four keys type two characters: lam-alef (B), lam-alef-madda (Shift+B), lam-alef-hamza (Shift+G)
// and lam-alef-hamza-below (Shift+T). Digits stay ASCII digits.

const LETTERS: Readonly<Record<string, readonly [string, string]>> = {
  KeyQ: ['ض', '\u064e'],
  KeyW: ['ص', '\u064b'],
  KeyE: ['ث', '\u064f'],
  KeyR: ['ق', '\u064c'],
  KeyT: ['ف', 'لإ'],
  KeyY: ['غ', 'إ'],
  KeyU: ['ع', '\u2018'],
  KeyI: ['ه', '÷'],
  KeyO: ['خ', '×'],
  KeyP: ['ح', '؛'],
  KeyA: ['ش', '\u0650'],
  KeyS: ['س', '\u064d'],
  KeyD: ['ي', ']'],
  KeyF: ['ب', '['],
  KeyG: ['ل', 'لأ'],
  KeyH: ['ا', 'أ'],
  KeyJ: ['ت', 'ـ'],
  KeyK: ['ن', '،'],
  KeyL: ['م', '/'],
  KeyZ: ['ئ', '~'],
  KeyX: ['ء', '\u0652'],
  KeyC: ['ؤ', '}'],
  KeyV: ['ر', '{'],
  KeyB: ['لا', 'لآ'],
  KeyN: ['ى', 'آ'],
  KeyM: ['ة', '\u2019'],
};

export interface LayoutKey {
  key: string;
  code: string;
  shiftKey: boolean;
}

/** The key-downs of a scanner typing `text` (ASCII letters and digits) while the Arabic layout is active. */
export function arabicLayoutKeys(text: string): LayoutKey[] {
  return [...text].map((ch) => {
    if (/^[0-9]$/.test(ch)) return { key: ch, code: `Digit${ch}`, shiftKey: false };
    const code = `Key${ch.toUpperCase()}`;
    const pair = LETTERS[code];
    if (!pair) throw new Error(`no key for ${ch}`);
    const shiftKey = ch !== ch.toLowerCase();
    return { key: pair[shiftKey ? 1 : 0], code, shiftKey };
  });
}

/** One key of the Arabic layout by its physical key. */
export function arabicLayoutKey(code: string, shiftKey = false): LayoutKey {
  const pair = LETTERS[code];
  if (!pair) throw new Error(`no key ${code}`);
  return { key: pair[shiftKey ? 1 : 0], code, shiftKey };
}
