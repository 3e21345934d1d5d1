// Undoes what keyboard layouts do to a scanned code.

/** The unshifted digit row of a French AZERTY keyboard and the digit each key stands for. */
export const AZERTY_DIGITS: Readonly<Record<string, string>> = {
  '&': '1',
  'é': '2',
  '"': '3',
  "'": '4',
  '(': '5',
  '-': '6',
  'è': '7',
  '_': '8',
  'ç': '9',
  'à': '0',
};

const DIRECTION_MARKS = /[\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;
const ARABIC_DIGITS = /[\u0660-\u0669\u06f0-\u06f9]/g;

/** Arabic-Indic and Extended Arabic-Indic digits to ASCII digits. */
export function asciiDigits(text: string): string {
  return text.replace(ARABIC_DIGITS, (d) => String((d.charCodeAt(0) & 0xf) % 10));
}

function normalise(typed: string): string {
  return asciiDigits(typed.replace(DIRECTION_MARKS, '')).trim();
}

const isDigit = (ch: string) => ch >= '0' && ch <= '9';

function azertyDigits(text: string): string | null {
  const chars = [...text];
  if (chars.length === 0) return null;
  if (!chars.every((ch) => isDigit(ch) || ch in AZERTY_DIGITS)) return null;
  if (chars.every(isDigit)) return null;
  // Apostrophes and hyphens between digits are more likely real (12-34) than a shifted row.
  const unambiguous = chars.some((ch) => ch in AZERTY_DIGITS && ch !== "'" && ch !== '-');
  if (chars.some(isDigit) && !unambiguous) return null;
  return chars.map((ch) => AZERTY_DIGITS[ch] ?? ch).join('');
}

const isPrintableAscii = (text: string) => /^[\x20-\x7e]*$/.test(text);

/** The code to deliver for a burst: `typed` as the layout produced it, `physical` as QWERTY keys. */
export function resolveScanCode(typed: string, physical: string): string {
  const text = normalise(typed);
  const azerty = azertyDigits(text);
  if (azerty !== null) return azerty;
  const phys = physical.trim();
  if (
    !isPrintableAscii(text) &&
    phys !== '' &&
    /^[\x21-\x7e]+$/.test(phys) &&
    phys.length === [...text].length
  ) {
    return phys;
  }
  return text;
}
