// Barcodes drawn as SVG. The drawing library is loaded the first time labels are drawn.

export type BarcodeFormat = 'EAN13' | 'CODE128';

export function isValidEan13(code: string): boolean {
  if (!/^\d{13}$/.test(code)) return false;
  let sum = 0;
  for (let i = 0; i < 12; i++) sum += Number(code[i]) * (i % 2 === 0 ? 1 : 3);
  return (10 - (sum % 10)) % 10 === Number(code[12]);
}

/** EAN-13 when the code is a valid one (what shop scanners expect), else Code 128, which takes any ASCII. */
export function barcodeFormat(code: string): BarcodeFormat {
  return isValidEan13(code) ? 'EAN13' : 'CODE128';
}

type JsBarcodeFn = typeof import('jsbarcode');

let library: Promise<JsBarcodeFn> | null = null;

function loadLibrary(): Promise<JsBarcodeFn> {
  library ??= import('jsbarcode').then((m) => ((m as { default?: JsBarcodeFn }).default ?? m) as JsBarcodeFn);
  return library;
}

/** The SVG markup of a code, its digits printed under the bars; null when the code cannot be drawn. */
export async function barcodeSvg(code: string): Promise<string | null> {
  const JsBarcode = await loadLibrary();
  const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  let valid = true;
  const draw = (format: BarcodeFormat) => {
    valid = true;
    JsBarcode(svg, code, {
      format,
      height: 40,
      width: 2,
      margin: 0,
      fontSize: 16,
      textMargin: 1,
      valid: (ok: boolean) => {
        valid = ok;
      },
    });
  };
  try {
    draw(barcodeFormat(code));
    if (!valid) draw('CODE128');
  } catch {
    return null;
  }
  if (!valid) return null;
  // Scale with the label: the drawn size becomes the view box.
  const width = svg.getAttribute('width');
  const height = svg.getAttribute('height');
  if (width && height) {
    svg.setAttribute('viewBox', `0 0 ${parseFloat(width)} ${parseFloat(height)}`);
    svg.removeAttribute('width');
    svg.removeAttribute('height');
    svg.setAttribute('preserveAspectRatio', 'xMidYMid meet');
  }
  return svg.outerHTML;
}
