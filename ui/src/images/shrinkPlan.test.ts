import { describe, expect, it } from 'vitest';
import {
  DEFAULT_SHRINK_OPTIONS,
  estimatedBytes,
  formatKb,
  imageFileProblem,
  shrinkRounds,
  targetSize,
  type ImageEncoder,
} from './shrinkPlan';

/** An encoder whose output size follows pixels × quality; it records every step. */
function fakeEncoder(bytesPerPixel: (type: string, quality: number) => number) {
  const steps: string[] = [];
  let size = { width: 0, height: 0 };
  const encoder: ImageEncoder = {
    draw(width, height, white) {
      size = { width, height };
      steps.push(`draw ${width}x${height}${white ? ' white' : ''}`);
    },
    encode(type, quality = 1) {
      steps.push(`${type === 'image/png' ? 'png' : 'jpeg'} ${quality}`);
      const bytes = Math.ceil(size.width * size.height * bytesPerPixel(type, quality));
      return `data:${type};base64,${'A'.repeat(Math.ceil((bytes * 4) / 3))}`;
    },
  };
  return { encoder, steps };
}

describe('shrinkRounds', () => {
  it('returns the first JPEG quality that fits, on a white background', () => {
    // 1280×960 = 1 228 800 px: at 0.82 → 0.164 B/px = 201 523 B; at 0.70 → 0.14 → 172 032; at 0.58 → 142 540.
    const { encoder, steps } = fakeEncoder((_, q) => q * 0.2);
    const result = shrinkRounds(4000, 3000, DEFAULT_SHRINK_OPTIONS, encoder)!;
    expect(steps).toEqual(['draw 1280x960 white', 'jpeg 0.82', 'jpeg 0.7', 'jpeg 0.58']);
    expect(result).toMatchObject({ width: 1280, height: 960 });
    expect(result.dataUrl.startsWith('data:image/jpeg;base64,')).toBe(true);
    expect(result.bytes).toBeLessThanOrEqual(150000);
    expect(result.bytes).toBe(estimatedBytes(result.dataUrl));
  });

  it('goes down a quarter per round, six sizes at most, then gives up', () => {
    const { encoder, steps } = fakeEncoder(() => 10);
    expect(shrinkRounds(4000, 3000, DEFAULT_SHRINK_OPTIONS, encoder)).toBeNull();
    const draws = steps.filter((s) => s.startsWith('draw'));
    expect(draws).toEqual([
      'draw 1280x960 white',
      'draw 960x720 white',
      'draw 720x540 white',
      'draw 540x405 white',
      'draw 405x304 white',
      'draw 304x228 white',
    ]);
    expect(steps.filter((s) => s.startsWith('jpeg'))).toHaveLength(24);
  });

  it('finds the size where some quality fits', () => {
    // Fits only below 200 000 px at quality 0.46: 540×405 = 218 700 is too big, 405×304 fits.
    const { encoder } = fakeEncoder((_, q) => (q === 0.46 ? 0.7 : 5));
    expect(shrinkRounds(4000, 3000, DEFAULT_SHRINK_OPTIONS, encoder)).toMatchObject({ width: 405, height: 304 });
  });

  it('never enlarges a small image', () => {
    const { encoder, steps } = fakeEncoder(() => 0.1);
    expect(shrinkRounds(300, 200, DEFAULT_SHRINK_OPTIONS, encoder)).toMatchObject({ width: 300, height: 200 });
    expect(steps[0]).toBe('draw 300x200 white');
  });

  it('keeps a PNG when it fits, drawn without a background', () => {
    const { encoder, steps } = fakeEncoder((type) => (type === 'image/png' ? 0.3 : 1));
    const result = shrinkRounds(800, 400, { maxSide: 400, maxBytes: 60000, keepPng: true }, encoder)!;
    expect(steps).toEqual(['draw 400x200', 'png 1']);
    expect(result.dataUrl.startsWith('data:image/png;base64,')).toBe(true);
  });

  it('falls back to JPEG on white when the PNG is too large', () => {
    const { encoder, steps } = fakeEncoder((type) => (type === 'image/png' ? 2 : 0.5));
    const result = shrinkRounds(400, 400, { maxSide: 400, maxBytes: 100000, keepPng: true }, encoder)!;
    expect(steps).toEqual(['draw 400x400', 'png 1', 'draw 400x400 white', 'jpeg 0.82']);
    expect(result.dataUrl.startsWith('data:image/jpeg')).toBe(true);
  });
});

describe('image helpers', () => {
  it.each([
    [4000, 3000, 1280, 1280, 960],
    [3000, 4000, 1280, 960, 1280],
    [5000, 1, 1280, 1280, 1],
    [100, 50, 1280, 100, 50],
  ])('targetSize(%i, %i, %i) = %i×%i', (w, h, side, tw, th) => {
    expect(targetSize(w, h, side)).toEqual({ width: tw, height: th });
  });

  it.each([
    [{ type: 'image/jpeg', size: 1000 }, null],
    [{ type: 'image/gif', size: 1000 }, null],
    [{ type: 'image/bmp', size: 1000 }, null],
    [{ type: 'image/svg+xml', size: 1000 }, 'اختر صورة (JPG أو PNG).'],
    [{ type: 'application/pdf', size: 1000 }, 'اختر صورة (JPG أو PNG).'],
    [{ type: 'image/png', size: 26_214_400 }, null],
    [{ type: 'image/png', size: 26_214_401 }, 'الصورة كبيرة جداً.'],
  ])('imageFileProblem(%j)', (file, message) => {
    expect(imageFileProblem(file)).toBe(message);
  });

  it('estimates bytes from the base64 part and shows kilobytes', () => {
    expect(estimatedBytes('data:image/jpeg;base64,AAAA')).toBe(3);
    expect(estimatedBytes('data:image/jpeg;base64,AAAAA')).toBe(3);
    expect(formatKb(150000)).toBe('146 KB');
  });
});
