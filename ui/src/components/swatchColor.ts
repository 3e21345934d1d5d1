export const NO_COLOR = '#94a3b8';

/** A category colour as stored ("#rrggbb"), or the grey of categories without one. */
export function swatchColor(color: string | null | undefined): string {
  return color && /^#[0-9a-f]{6}$/i.test(color) ? color : NO_COLOR;
}
