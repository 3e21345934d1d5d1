// Decimal text to a scaled integer, exactly (no binary floating point): "1,005" at scale 2 is 101.

const DECIMAL = /^([+-]?)(\d*)(?:\.(\d*))?$/;

/**
 * Reads `text` (a point as decimal separator) as a number times 10^scale, rounded to the nearest
 * integer with halves going up; null when it is not a plain decimal number.
 */
export function parseScaled(text: string, scale: number): number | null {
  const match = DECIMAL.exec(text);
  if (!match) return null;
  const [, sign, whole = '', fraction = ''] = match;
  if (whole === '' && fraction === '') return null;
  const kept = (fraction + '0'.repeat(scale)).slice(0, scale);
  const rest = fraction.slice(scale);
  const magnitude = Number(whole || '0') * 10 ** scale + Number(kept || '0');
  // Compare the dropped digits with one half.
  const first = rest.charCodeAt(0) - 48;
  const aboveHalf = first > 5 || (first === 5 && /[1-9]/.test(rest.slice(1)));
  const exactlyHalf = first === 5 && !aboveHalf;
  if (sign === '-') {
    // floor(-x + 1/2): a half goes towards zero.
    const value = -(magnitude + (aboveHalf ? 1 : 0));
    return value === 0 ? 0 : value;
  }
  return magnitude + (aboveHalf || exactlyHalf ? 1 : 0);
}

/** Round half up, as everywhere in the program: floor(x + 1/2). */
export function roundHalfUp(x: number): number {
  return Math.floor(x + 0.5);
}
