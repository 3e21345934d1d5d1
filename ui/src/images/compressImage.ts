// Shrinks a photo on the device before it is stored: a phone picture of several megabytes becomes
// a readable proof of about 150 KB.

import {
  CANNOT_SHRINK_MESSAGE,
  DEFAULT_SHRINK_OPTIONS,
  imageFileProblem,
  shrinkRounds,
  UNREADABLE_MESSAGE,
  type ImageEncoder,
  type ShrinkOptions,
  type ShrunkImage,
} from './shrinkPlan';

interface DecodedImage {
  source: CanvasImageSource;
  width: number;
  height: number;
  close(): void;
}

function decodeWithElement(file: Blob): Promise<DecodedImage> {
  return new Promise((resolve, reject) => {
    const url = URL.createObjectURL(file);
    const image = new Image();
    image.onload = () =>
      resolve({ source: image, width: image.naturalWidth, height: image.naturalHeight, close: () => URL.revokeObjectURL(url) });
    image.onerror = () => {
      URL.revokeObjectURL(url);
      reject(new Error(UNREADABLE_MESSAGE));
    };
    image.src = url;
  });
}

async function decode(file: Blob): Promise<DecodedImage> {
  let decoded: DecodedImage;
  if (typeof createImageBitmap === 'function') {
    try {
      const bitmap = await createImageBitmap(file);
      decoded = { source: bitmap, width: bitmap.width, height: bitmap.height, close: () => bitmap.close() };
    } catch {
      throw new Error(UNREADABLE_MESSAGE);
    }
  } else {
    decoded = await decodeWithElement(file);
  }
  if (!(decoded.width > 0 && decoded.height > 0)) {
    decoded.close();
    throw new Error(UNREADABLE_MESSAGE);
  }
  return decoded;
}

function canvasEncoder(image: DecodedImage): ImageEncoder {
  const canvas = document.createElement('canvas');
  return {
    draw(width, height, whiteBackground) {
      canvas.width = width;
      canvas.height = height;
      const context = canvas.getContext('2d');
      if (!context) throw new Error(CANNOT_SHRINK_MESSAGE);
      context.clearRect(0, 0, width, height);
      if (whiteBackground) {
        context.fillStyle = '#ffffff';
        context.fillRect(0, 0, width, height);
      }
      context.imageSmoothingQuality = 'high';
      context.drawImage(image.source, 0, 0, width, height);
    },
    encode(type, quality) {
      return canvas.toDataURL(type, quality);
    },
  };
}

/** Shrinks an image file to a JPEG (or PNG with `keepPng`) data URL within `maxBytes`. */
export async function compressImage(file: File, options: Partial<ShrinkOptions> = {}): Promise<ShrunkImage> {
  const problem = imageFileProblem(file);
  if (problem) throw new Error(problem);
  const settings = { ...DEFAULT_SHRINK_OPTIONS, ...options };
  const image = await decode(file);
  try {
    const result = shrinkRounds(image.width, image.height, settings, canvasEncoder(image));
    if (!result) throw new Error(CANNOT_SHRINK_MESSAGE);
    return result;
  } finally {
    image.close();
  }
}
