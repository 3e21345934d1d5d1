// The decisions of image shrinking, apart from the canvas that carries them out: which files are
// taken, which sizes and qualities are tried in which order, and when a result is small enough.

export interface ShrinkOptions {
  /** Longest side in pixels of the first try. */
  maxSide: number;
  /** Largest estimated size in bytes of the result. */
  maxBytes: number;
  /** Try PNG first (keeps transparency), for logos. */
  keepPng: boolean;
}

export const DEFAULT_SHRINK_OPTIONS: Readonly<ShrinkOptions> = { maxSide: 1280, maxBytes: 150000, keepPng: false };

export interface ShrunkImage {
  dataUrl: string;
  width: number;
  height: number;
  bytes: number;
}

export const IMAGE_TYPES: readonly string[] = ['image/jpeg', 'image/png', 'image/webp', 'image/gif', 'image/bmp', 'image/x-ms-bmp'];
export const MAX_IMAGE_FILE_BYTES = 26_214_400;
export const JPEG_QUALITIES: readonly number[] = [0.82, 0.7, 0.58, 0.46];
export const SHRINK_ROUNDS = 6;

export const WRONG_TYPE_MESSAGE = 'اختر صورة (JPG أو PNG).';
export const TOO_LARGE_MESSAGE = 'الصورة كبيرة جداً.';
export const UNREADABLE_MESSAGE = 'الصورة غير صالحة.';
export const CANNOT_SHRINK_MESSAGE = 'تعذر تصغير الصورة.';

/** Why a chosen file is refused before decoding, or null when it may be tried. */
export function imageFileProblem(file: { type: string; size: number }): string | null {
  if (!IMAGE_TYPES.includes(file.type)) return WRONG_TYPE_MESSAGE;
  if (file.size > MAX_IMAGE_FILE_BYTES) return TOO_LARGE_MESSAGE;
  return null;
}

/** The image's size scaled so that its longer side is at most `side`; never enlarged. */
export function targetSize(width: number, height: number, side: number): { width: number; height: number } {
  const factor = Math.min(1, side / Math.max(width, height));
  return {
    width: Math.max(1, Math.round(width * factor)),
    height: Math.max(1, Math.round(height * factor)),
  };
}

/** Bytes of the data behind a base64 data URL. */
export function estimatedBytes(dataUrl: string): number {
  const comma = dataUrl.indexOf(',');
  return Math.floor(((comma < 0 ? 0 : dataUrl.length - comma - 1) * 3) / 4);
}

/** "146 KB" */
export function formatKb(bytes: number): string {
  return `${Math.round(bytes / 1024)} KB`;
}

/** Draws the source at a size and encodes what was drawn. */
export interface ImageEncoder {
  draw(width: number, height: number, whiteBackground: boolean): void;
  encode(type: 'image/png' | 'image/jpeg', quality?: number): string;
}

/**
 * Tries sizes from `maxSide` down by a quarter each round, and per size PNG (when kept) then JPEG at
 * falling qualities; the first result that fits wins, null when none does.
 */
export function shrinkRounds(
  width: number,
  height: number,
  options: ShrinkOptions,
  encoder: ImageEncoder,
): ShrunkImage | null {
  let side = options.maxSide;
  for (let round = 0; round < SHRINK_ROUNDS; round++) {
    const size = targetSize(width, height, side);
    const fits = (dataUrl: string): ShrunkImage | null => {
      const bytes = estimatedBytes(dataUrl);
      return bytes <= options.maxBytes ? { dataUrl, ...size, bytes } : null;
    };
    if (options.keepPng) {
      encoder.draw(size.width, size.height, false);
      const png = fits(encoder.encode('image/png'));
      if (png) return png;
    }
    // A JPEG has no transparency: what was transparent must become white, not black.
    encoder.draw(size.width, size.height, true);
    for (const quality of JPEG_QUALITIES) {
      const jpeg = fits(encoder.encode('image/jpeg', quality));
      if (jpeg) return jpeg;
    }
    side = Math.round(side * 0.75);
  }
  return null;
}
